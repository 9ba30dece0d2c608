#pragma once
// The download engine: at most 50 downloads, each with its own FTP client.

#include <string>

#include "transfers/download_connection.h"
#include "transfers/slot_table.h"

class TMainForm;

class TMyDownloadPool {
public:
    static constexpr int kSlots = 50;

    explicit TMyDownloadPool(TMainForm* owner);
    ~TMyDownloadPool();  // releases every download
    TMyDownloadPool(const TMyDownloadPool&) = delete;
    TMyDownloadPool& operator=(const TMyDownloadPool&) = delete;

    bool AddDownload(const std::string& host, const std::string& fileName, const std::string& size,
                     const std::string& user);
    void CancelDownload(int id);
    void StopDownload(int id);
    void ResumeDownload(int id);
    void ClearDone();
    // Expires when this engine is gone (a caller whose call may outlive it checks).
    std::weak_ptr<int> Life() const { return life_; }

    // `slots` is a keyword of Qt's, hence the longer name.
    TSlotTable<TMyDownloadConnection, kSlots> transferSlots;
    TMainForm* owner;

private:
    TPoolLife life_ = std::make_shared<int>(0);
};
