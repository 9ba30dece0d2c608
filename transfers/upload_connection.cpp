#include "transfers/upload_connection.h"

#include "app/main_form.h"
#include "platform/files.h"
#include "transfers/ftp_login.h"
#include "transfers/transfer_names.h"
#include "transfers/transfer_row.h"
#include "transfers/wait_reason.h"

namespace {

constexpr int kNoSuchFile = 550;

}  // namespace

TMyUploadConnection::TMyUploadConnection(TMainForm* owner_, std::string host_, std::string fileName_, std::string size_,
                                         std::string folder_, std::string user_, std::string localName_)
    : TTransferConnection(owner_, owner_->UploadListView, std::move(host_), std::move(fileName_), std::move(size_)),
      folder(std::move(folder_)),
      user(std::move(user_)),
      localName(std::move(localName_)) {
    connect(&startTimer, &QTimer::timeout, this, &TMyUploadConnection::Begin);
}

std::string TMyUploadConnection::LocalFile() const {
    return folder + localName;
}

void TMyUploadConnection::Begin() {
    Busy busy(*this);
    startTimer.stop();
    Configure();
    ftp->RestartPut();
}

void TMyUploadConnection::Configure() {
    ftp->Port = kTransferFtpPort;
    ftp->HostName = host;
    ftp->HostFileName = RemoteName(fileName);
    ftp->LocalFileName = LocalFile();
    owner->LogDebug("Trying to Upload file: " + LocalFile());
    owner->LogDebug("Host file: " + RemoteName(fileName));
    // The attempt goes ahead: the client fails it and the row waits as "Queued".
    if (!FileExists(LocalFile())) owner->LogDebug("Uploadable file not found");
    ftp->UserName = kTransferFtpUser;
    ftp->PassWord = TransferFtpPassword();
    AttachEvents();
}

void TMyUploadConnection::Resume() {
    Busy busy(*this);
    abortFlag = false;
    const int row = FindRow();
    if (released() || row < 0) return;
    SetTransferState(list, row, list.Item(row).imageIndex, "Resuming...");
    ftp->Quit();
    if (released()) return;
    Configure();
    ftp->RestartPut();
}

void TMyUploadConnection::SessionClosed() {
    int image = kImageWaiting;
    std::string status = "Closed";
    const int row = FindRow();
    if (released() || row < 0) return;
    if (sizeValue() <= lastCount) {
        image = kImageFinished;
        status = "Done";
    }
    SetTransferState(list, row, image, status);
    if (image == kImageWaiting) SetTransferReason(list, row, ShortSessionReason(TransferKind::Upload));
}

void TMyUploadConnection::RequestDone(int error) {
    owner->LogDebug("ftp Upload Request done");
    if (error == 0 && sizeValue() > lastCount) return;
    std::string reason;
    if (error != 0)
        reason = FileExists(LocalFile())
                     ? FailureReason(TransferKind::Upload, error, ftp->ErrorMessage(), host, LocalFile())
                     : MissingUploadReason(LocalFile());
    const int row = FindRow();
    if (released()) return;
    if (error != 0) {
        owner->LogDebug("ftp Upload Request done error nr: " + std::to_string(error));
        owner->LogDebug("Upload of " + LocalFile() + " stopped: " + ftp->ErrorMessage());
        tickTimer.stop();
        if (error == kNoSuchFile) {
            if (row >= 0) list.Delete(row);
            finished = true;
            return;
        }
    }
    if (sizeValue() <= lastCount) {
        if (row >= 0) list.Delete(row);
        finished = true;
        return;
    }
    if (row < 0) return;
    SetTransferState(list, row, kImageWaiting, "Queued");
    if (!reason.empty()) SetTransferReason(list, row, reason);
}
