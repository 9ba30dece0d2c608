#include "transfers/download_connection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/main_form.h"
#include "desktop/received_folder.h"
#include "platform/files.h"
#include "profile/person.h"
#include "transfers/finished_file.h"
#include "transfers/ftp_login.h"
#include "transfers/partial_file.h"
#include "transfers/request_queue.h"
#include "transfers/transfer_names.h"
#include "transfers/transfer_row.h"
#include "transfers/wait_reason.h"

namespace {

// "Name (2).mp3" up to this number; past it the file waits in Temp.
constexpr int kFreeNameTries = 1000;

}  // namespace

TMyDownloadConnection::TMyDownloadConnection(TMainForm* owner_, std::string host_, std::string fileName_,
                                             std::string size_, std::string user_)
    : TTransferConnection(owner_, owner_->downloadListView, std::move(host_), std::move(fileName_), std::move(size_)),
      user(std::move(user_)) {
    connect(&startTimer, &QTimer::timeout, this, &TMyDownloadConnection::Begin);
}

std::string TMyDownloadConnection::WorkingFile() const {
    return owner->Path("Downloaded/Temp/" + PartialFolderName(user, sizeValue()) + "/" + LocalName(fileName));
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
    Attempt();
}

void TMyDownloadConnection::Configure() {
    ftp->Port = kTransferFtpPort;
    ftp->HostName = host;
    owner->LogDebug("Trying to download file: " + RemoteName(fileName) + " from Ip: " + host);
    // Without its folders a download could never store a byte.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(WorkingFile()).parent_path(), ignored);
    ftp->HostFileName = RemoteName(fileName);
    ftp->LocalFileName = WorkingFile();
    ftp->SizeLimit = sizeValue();  // never a byte past the announced length
    ftp->UserName = kTransferFtpUser;
    ftp->PassWord = TransferFtpPassword();
    ftp->Passive = true;
    AttachEvents();
}

std::int64_t TMyDownloadConnection::PartialLength() const {
    struct stat info {};
    if (::stat(WorkingFile().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return info.st_size;
}

bool TMyDownloadConnection::Whole() const {
    if (sizeValue() == 0 && PartialLength() < 0) {
        const int fd = ::open(WorkingFile().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    return PartialLength() == sizeValue();
}

void TMyDownloadConnection::Attempt() {
    deliveryTried_ = false;
    Configure();
    const std::int64_t have = PartialLength();
    if (have > sizeValue()) {
        // Not a piece of this file: resuming it could only fail or splice.
        owner->LogDebug("Partial file of " + fileName + " is longer than the file (" + std::to_string(have) + " > " +
                        size + " bytes): starting again from zero");
        ::unlink(WorkingFile().c_str());
    } else if (have == sizeValue()) {
        // Whole already (the program stopped after the last byte): nothing to fetch.
        tickTimer.stop();
        const int row = FindRow();
        if (released() || row < 0) return;
        if (!Deliver(row)) Wait(row, "Queued", "");  // Deliver gave the reason
        return;
    }
    resumedFrom_ = std::max<std::int64_t>(PartialLength(), 0);
    splicedDropped_ = false;
    ftp->RestartGet();
}

bool TMyDownloadConnection::RestartIgnored() const {
    // Honoured, a restart leaves exactly the rest of the file to come; more
    // than that means the server sent from the start and the partial now
    // holds the file's first bytes twice.
    return ftp && resumedFrom_ > 0 && ftp->Overran();
}

void TMyDownloadConnection::DropSplicedPartial(int row) {
    if (!splicedDropped_) {
        splicedDropped_ = true;
        owner->LogDebug("FTP server " + host + " did not restart " + fileName + " at " + std::to_string(resumedFrom_) +
                        " bytes (it sent more than the " + size +
                        " bytes announced): partial file dropped, starting again from zero");
        ::unlink(WorkingFile().c_str());
    }
    tickTimer.stop();
    Wait(row, "Queued", RestartIgnoredReason(std::to_string(resumedFrom_)));
}

bool TMyDownloadConnection::Deliver(int row) {
    deliveryTried_ = true;
    const std::string from = WorkingFile();
    const std::string name = LocalName(fileName);
    std::string why;
    const std::string folder = ReceivedFolder::Current(owner->programFolder, &why);
    if (!why.empty()) owner->LogDebug(why);
    FinishedFilePlacement placement = PlaceFinishedFile(from, folder, name, kFreeNameTries);
    std::string placedIn = folder;
    const std::string fallback = ReceivedFolder::Default(owner->programFolder);
    if (placement.error && folder != fallback) {
        owner->LogDebug("Unable to move done file to " + folder + ": " + std::strerror(placement.error) +
                        ": the file goes to " + fallback);
        placement = PlaceFinishedFile(from, fallback, name, kFreeNameTries);
        placedIn = fallback;
    }
    if (placement.error) {
        owner->LogDebug("Unable to move done file to downloaded dir: " + from + ": " + std::strerror(placement.error));
        SetTransferReason(list, row, UndeliveredReason(std::strerror(placement.error)));
        return false;
    }
    const std::string& placed = placement.name;
    ::rmdir(std::filesystem::path(from).parent_path().c_str());  // only when empty
    delivered = true;
    std::string status = "Done";
    if (placed != name) {
        // A file of that name was there already: it stays, this one goes beside it.
        const std::string shown = placedIn == fallback ? std::string("Downloaded") : placedIn;
        owner->LogDebug(shown + "/" + name + " already exists: the done file is " + shown + "/" + placed);
        status = "Done: " + placed;
    }
    const TListItem& item = list.Item(row);
    QueueRequestLine(owner->requestQueue, DeleteLine(item.subItem(kColumnUser), item.subItem(kColumnFile)));
    SetTransferState(list, row, kImageFinished, status);
    SetTransferReason(list, row, "");
    return true;
}

void TMyDownloadConnection::Wait(int row, const char* status, const std::string& reason) {
    // A paused download says so whatever ended its attempt; the user ended it.
    SetTransferState(list, row, kImageWaiting, paused ? "Paused" : status);
    if (paused)
        SetTransferReason(list, row, "");
    else if (!reason.empty())
        SetTransferReason(list, row, reason);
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
    if (delivered) return;  // a second copy of a delivered file would only go beside it
    const int row = FindRow();
    if (released() || row < 0) return;
    SetTransferState(list, row, list.Item(row).imageIndex, "Resuming...");
    ftp->Quit();
    if (released()) return;
    Attempt();
}

void TMyDownloadConnection::SessionClosed() {
    if (delivered) return;
    const int row = FindRow();
    if (released() || row < 0) return;
    tickTimer.stop();
    // Whole only when the file on disk has the announced length, whatever the counts said.
    if (RestartIgnored()) {
        DropSplicedPartial(row);
        return;
    }
    if (Whole() && Deliver(row)) return;
    Wait(row, "Closed", deliveryTried_ ? std::string() : ShortSessionReason(TransferKind::Download));
}

void TMyDownloadConnection::RequestDone(int error) {
    owner->LogDebug("ftp download Request done");
    // Read before Quit() starts another request.
    const std::string reason =
        error != 0 ? FailureReason(TransferKind::Download, error, ftp->ErrorMessage(), host, WorkingFile()) : "";
    const bool spliced = RestartIgnored();
    if (error != 0)
        owner->LogDebug("Download of " + fileName + " stopped: " + ftp->ErrorMessage());
    else if (ftp->Overran() && !spliced)
        owner->LogDebug("FTP server sent more than the " + size + " bytes of " + fileName + ": the rest was not taken");
    if (delivered) return;
    const bool whole = !spliced && Whole();
    if (error == 0 && !spliced && !whole) return;
    if (error != 0) {
        tickTimer.stop();
        ftp->Quit();
        if (released()) return;
    }
    const int row = FindRow();
    if (released() || row < 0) return;
    if (spliced) {
        DropSplicedPartial(row);
        return;
    }
    if (whole && !deliveryTried_ && Deliver(row)) return;
    Wait(row, "Queued", whole ? std::string() : reason);
}
