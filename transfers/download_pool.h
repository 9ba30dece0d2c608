#pragma once
// The download engine: at most 50 downloads, each with its own FTP client.

#include <string>

#include "transfers/download_connection.h"
#include "transfers/paused_downloads.h"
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
    // Also ends a pause: the retry pass asks IsPaused first.
    void ResumeDownload(int id);
    // Paused by the user ("Sustabdyti", kept across restarts): the retry
    // pass leaves it waiting until "Testi".
    bool IsPaused(int id) const;
    void ClearDone();
    // Expires when this engine is gone (a caller whose call may outlive it checks).
    std::weak_ptr<int> Life() const { return life_; }

    // `slots` is a keyword of Qt's, hence the longer name.
    TSlotTable<TMyDownloadConnection, kSlots> transferSlots;
    TMainForm* owner;

private:
    // Shows `connection`'s row as paused, waiting.
    void ShowPaused(TMyDownloadConnection* connection);
    void Unpause(TMyDownloadConnection* connection);
    TPausedDownloads paused_;
    TPoolLife life_ = std::make_shared<int>(0);
};
