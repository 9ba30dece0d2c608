#include "transfers/download_connection.h"

#include <filesystem>
#include <system_error>

#include "app/main_form.h"
#include "platform/files.h"
#include "profile/person.h"
#include "transfers/ftp_login.h"
#include "transfers/transfer_names.h"
#include "transfers/transfer_row.h"

TMyDownloadConnection::TMyDownloadConnection(TMainForm* owner_, std::string host_, std::string fileName_,
                                             std::string size_, std::string user_)
    : TTransferConnection(owner_, owner_->downloadListView, std::move(host_), std::move(fileName_), std::move(size_)),
      user(std::move(user_)) {
    connect(&startTimer, &QTimer::timeout, this, &TMyDownloadConnection::Begin);
}

std::string TMyDownloadConnection::WorkingFile() const {
    return owner->Path("Downloaded/Temp/" + LocalName(fileName));
}

std::string TMyDownloadConnection::FinishedFile() const {
    return owner->Path("Downloaded/" + LocalName(fileName));
}

std::string TMyDownloadConnection::DeleteLine(const std::string& fileOwner, const std::string& file) const {
    const std::string me = owner->person ? owner->person->name : std::string();
    return "230 REQUEST|DELETE|" + me + "|" + fileOwner + "|" + file + "|" + size + "|" + host + "|";
}

void TMyDownloadConnection::Begin() {
    Busy busy(*this);
    startTimer.stop();
    Configure();
    ftp->RestartGet();
}

void TMyDownloadConnection::Configure() {
    ftp->Port = kTransferFtpPort;
    ftp->HostName = host;
    owner->LogDebug("Trying to download file: " + RemoteName(fileName) + " from Ip: " + host);
    // Without its folders a download could never store a byte.
    std::error_code ignored;
    std::filesystem::create_directories(owner->Path("Downloaded/Temp"), ignored);
    ftp->HostFileName = RemoteName(fileName);
    ftp->LocalFileName = WorkingFile();
    ftp->UserName = kTransferFtpUser;
    ftp->PassWord = TransferFtpPassword();
    ftp->Passive = true;
    AttachEvents();
}

void TMyDownloadConnection::Stop() {
    Busy busy(*this);
    abortFlag = true;
    const int row = FindRow();
    if (released() || row < 0) return;
    SetTransferState(list, row, list.Item(row).imageIndex, "Aborting...");
    ftp->Quit();
}

void TMyDownloadConnection::Resume() {
    Busy busy(*this);
    owner->LogDebug("Trying to resume download");
    abortFlag = false;
    const int row = FindRow();
    if (released() || row < 0) return;
    SetTransferState(list, row, list.Item(row).imageIndex, "Resuming...");
    ftp->Quit();
    if (released()) return;
    Configure();
    ftp->RestartGet();
}

void TMyDownloadConnection::SessionClosed() {
    int image = kImageWaiting;
    std::string status = "Closed";
    const int row = FindRow();
    if (released() || row < 0) return;
    if (sizeValue() > lastCount) {
        tickTimer.stop();
    } else {
        image = kImageFinished;
        status = "Done";
        tickTimer.stop();  // nothing shows the time of a finished row any more
        // Never over a file already in Downloaded: that one stays, this one waits in Temp.
        if (!RenameNoReplace(WorkingFile(), FinishedFile()))
            owner->LogDebug("Unable to move done file to downloaded dir");
        const TListItem& item = list.Item(row);
        owner->requestQueue.push_back(DeleteLine(item.subItem(kColumnUser), item.subItem(kColumnFile)));
    }
    SetTransferState(list, row, image, status);
}

void TMyDownloadConnection::RequestDone(int error) {
    owner->LogDebug("ftp download Request done");
    if (error == 0 && sizeValue() > lastCount) return;
    int image = kImageWaiting;
    std::string status = "Queued";
    if (error != 0) {
        tickTimer.stop();
        ftp->Quit();
        if (released()) return;
    }
    if (sizeValue() <= lastCount) {
        image = kImageFinished;
        status = "Done";
    }
    const int row = FindRow();
    if (released() || row < 0) return;
    SetTransferState(list, row, image, status);
}
