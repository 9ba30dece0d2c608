#include "transfers/download_pool.h"

#include "app/main_form.h"
#include "platform/dialogs.h"
#include "transfers/request_queue.h"
#include "transfers/transfer_names.h"
#include "transfers/transfer_row.h"

namespace {

void NotFound(TMainForm* owner, const std::string& text) {
    owner->dialogs.showMessage(text, TMainForm::Tr("Sondrel"), TMsgIcon::Error);
}

}  // namespace

namespace {
constexpr const char* kPausedFile = "Temp/paused.dat";
}  // namespace

TMyDownloadPool::TMyDownloadPool(TMainForm* owner_)
    : owner(owner_), paused_([owner_] { return owner_->Path(kPausedFile); }) {}

TMyDownloadPool::~TMyDownloadPool() = default;

bool TMyDownloadPool::AddDownload(const std::string& host, const std::string& fileName, const std::string& size,
                                  const std::string& user) {
    // The name and size come from the index server: a name that would lead
    // out of Downloaded, or a size that is no number, gets no download.
    if (const std::string refusal = TransferRefusal(fileName, size); !refusal.empty()) {
        owner->LogDebug(refusal);
        return false;
    }
    const int id = transferSlots.LowestFree();
    if (id < 0) {
        owner->dialogs.showMessage(TMainForm::Tr("Priimamu bylu limitas pasiektas"), TMainForm::Tr("Sondrel"),
                                   TMsgIcon::Warning);
        return false;
    }
    owner->downloadListView.Add(NewTransferRow(id, user, fileName, *ParseSize(size)));
    auto* connection = new TMyDownloadConnection(owner, host, fileName, size, user);
    transferSlots.Put(id, connection);
    if (paused_.contains(user, fileName, size)) {
        connection->paused = true;  // paused before the program last ended
        ShowPaused(connection);
        return true;
    }
    connection->startTimer.start();
    return true;
}

void TMyDownloadPool::CancelDownload(int id) {
    TMyDownloadConnection* connection = transferSlots[id];
    if (!connection) {
        NotFound(owner, FillArgs(TMainForm::Tr("Unable to cancel download. Download Id not found: %1 Pool Id is: Null"),
                                 {std::to_string(id)}));
        return;
    }
    std::weak_ptr<int> life = life_;
    const int row = connection->FindRow();
    if (life.expired() || transferSlots[id] != connection) return;
    // Without a row the download's own fields say the same.
    const std::string fileOwner = row >= 0 ? owner->downloadListView.Item(row).subItem(kColumnUser) : connection->user;
    const std::string file = row >= 0 ? owner->downloadListView.Item(row).subItem(kColumnFile) : connection->fileName;
    QueueRequestLine(owner->requestQueue, connection->DeleteLine(fileOwner, file));
    Unpause(connection);
    if (row >= 0) owner->downloadListView.Delete(row);
    // The partial file stays in Downloaded/Temp for a later request to resume.
    transferSlots.Free(id);
}

void TMyDownloadPool::StopDownload(int id) {
    TMyDownloadConnection* connection = transferSlots[id];
    if (!connection) {
        NotFound(owner, FillArgs(TMainForm::Tr("Unable to stop download. Download Id not found: %1 Pool Id is: Null"),
                                 {std::to_string(id)}));
        return;
    }
    if (connection->delivered) return;  // nothing left to pause
    connection->paused = true;
    std::string error;
    if (!paused_.add(connection->user, connection->fileName, connection->size, error))
        owner->LogDebug("The pause of " + connection->fileName + " is not kept for the next start: " + error);
    std::weak_ptr<int> life = life_;
    connection->Stop();  // waits for the FTP session to end
    if (life.expired() || transferSlots[id] != connection) return;
    ShowPaused(connection);
}

bool TMyDownloadPool::IsPaused(int id) const {
    const TMyDownloadConnection* connection = transferSlots[id];
    return connection && connection->paused;
}

void TMyDownloadPool::ShowPaused(TMyDownloadConnection* connection) {
    const int row = FindTransferRow(owner->downloadListView, connection->fileName);
    if (row < 0) return;
    SetTransferState(owner->downloadListView, row, kImageWaiting, "Paused");
    SetTransferReason(owner->downloadListView, row, "");
}

void TMyDownloadPool::Unpause(TMyDownloadConnection* connection) {
    if (!connection->paused) return;
    connection->paused = false;
    std::string error;
    if (!paused_.remove(connection->user, connection->fileName, connection->size, error))
        owner->LogDebug("The end of the pause of " + connection->fileName + " is not kept: " + error);
}

void TMyDownloadPool::ResumeDownload(int id) {
    TMyDownloadConnection* connection = transferSlots[id];
    if (!connection) {
        NotFound(owner,
                 FillArgs(TMainForm::Tr("Unable to resume download. Download Id not found: %1"), {std::to_string(id)}));
        return;
    }
    Unpause(connection);
    connection->Resume();  // may run a whole transfer; this pool may be gone when it returns
}

void TMyDownloadPool::ClearDone() {
    std::weak_ptr<int> life = life_;
    for (int id = kSlots - 1; id >= 0; --id) {
        TMyDownloadConnection* connection = transferSlots[id];
        if (!connection) continue;
        const int row = connection->FindRow();
        if (life.expired()) return;
        if (transferSlots[id] != connection || row < 0) continue;
        if (owner->downloadListView.Item(row).imageIndex != kImageFinished) continue;
        owner->downloadListView.Delete(row);
        transferSlots.Free(id);
    }
}
