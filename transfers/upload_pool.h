#pragma once
// The upload engine: at most 10 uploads, each with its own FTP client.

#include <string>

#include "transfers/slot_table.h"
#include "transfers/upload_connection.h"

class TMainForm;

class TMyUploadPool {
public:
    static constexpr int kSlots = 10;

    explicit TMyUploadPool(TMainForm* owner);
    ~TMyUploadPool();  // releases every upload
    TMyUploadPool(const TMyUploadPool&) = delete;
    TMyUploadPool& operator=(const TMyUploadPool&) = delete;

    // `localName` is the shared file's name in `folder` when it is not the
    // requested name with its double quotes turned into apostrophes.
    bool AddUpload(const std::string& host, const std::string& fileName, const std::string& size,
                   const std::string& folder, const std::string& user, const std::string& localName = {});
    void ResumeUpload(int id);
    void RemoveFinished();

    TSlotTable<TMyUploadConnection, kSlots> transferSlots;
    TMainForm* owner;
};
