// The data connection of TFtpClient: set up actively or passively, then the
// bytes of the transfer between it and the local file, with progress, the
// size limit and the owner's abort.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>

#include "net/ftp_client.h"
#include "net/ftp_client_internal.h"
#include "net/tw_socket.h"

using namespace ftp_client_detail;

namespace {

// Bytes queued for an upload in one turn when the network takes them all at once.
constexpr int64_t kSendPerTurn = 1024 * 1024;

}  // namespace

bool TFtpClient::AfterType() {
    phase_ = Phase::DataSetup;
    if (Passive) return Send("PASV");
    // Active: the server connects to a port we listen on, on the address the
    // control connection leaves from.
    const std::string local = ctrl_->GetXAddr();
    if (!listener_->Listen(local))
        return Fail(kUnableToConnectCode,
                    ErrorNumber("Unable to establish data connection, error #", listener_->LastError()));
    const int port = listener_->LocalPort();
    std::string numbers = local;
    for (char& c : numbers)
        if (c == '.') c = ',';
    return Send("PORT " + numbers + "," + std::to_string(port / 256) + "," + std::to_string(port % 256));
}

bool TFtpClient::AfterDataSetup(const TFtpReply& reply) {
    const auto shared = shared_;  // outlives the client, for the checks after a handler ran
    if (!Passive) return StartRest();
    int port = 0;
    if (!ParsePasvPort(reply.text, port)) return Fail(kUnableToConnectCode, "Invalid reply to PASV: " + reply.text);
    // The address in the reply is not used: the data connection goes where the
    // control connection goes, so a reply cannot send us to a third host.
    phase_ = Phase::DataConnect;
    data_->Addr = serverAddress_;
    data_->Port = std::to_string(port);
    const uint64_t serial = serial_;
    const int error = StartConnect(*data_);
    if (!shared->alive) return false;
    if (serial != serial_) return true;
    if (error) return Fail(kUnableToConnectCode, ErrorNumber("Unable to establish data connection, error #", error));
    return true;
}

void TFtpClient::DataConnected(int error) {
    if (request_ == ftpNone || phase_ != Phase::DataConnect) return;
    if (error) {
        Fail(kUnableToConnectCode, ErrorNumber("Unable to establish data connection, error #", error));
        return;
    }
    dataOpen_ = true;
    StartRest();
}

void TFtpClient::ListenerReady() {
    const int fd = listener_->Accept();
    if (fd < 0) return;
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // Only the server we talk to may deliver the file.
    if (request_ == ftpNone || dataOpen_ || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
        peer.sin_addr.s_addr != server_.sin_addr.s_addr) {
        ::close(fd);
        return;
    }
    listener_->Close();
    data_->Dup(fd);
    if (data_->State() != wsConnected) {
        Fail(kUnableToConnectCode, ErrorNumber("Unable to establish data connection, error #", data_->LastError()));
        return;
    }
    dataOpen_ = true;
    FeedUpload();
}

void TFtpClient::DataAvailable() {
    if (request_ != ftpRestartGetAsync || phase_ != Phase::Transfer || !file_.IsOpen()) {
        char discard[4096];
        while (data_->Receive(discard, sizeof discard) > 0) {
        }
        return;
    }
    // Bytes past the announced length belong to no file of ours.
    if (AtLimit()) {
        EndAtLimit();
        return;
    }
    // One read of at most one chunk per event, then the loop gets a turn:
    // with fifty downloads ready at once, each may hold the loop only this long.
    size_t room = buffer_.size();
    if (SizeLimit >= 0) room = static_cast<size_t>(std::min<int64_t>(room, SizeLimit - ResumeAt - moved_));
    const int got = data_->Receive(buffer_.data(), static_cast<int>(room));
    if (got <= 0) return;
    WriteReceived(static_cast<size_t>(got));
}

// Writes what just came; progress then reports the length on disk. A failed
// write ends the request with its error, the bytes before it kept.
bool TFtpClient::WriteReceived(size_t length) {
    const auto shared = shared_;  // outlives the client, for the checks after a handler ran
    const uint64_t serial = serial_;
    int error = 0;
    const size_t done = file_.Write(buffer_.data(), length, error);
    if (done > 0) {
        moved_ += static_cast<int64_t>(done);
        if (!Progress()) return false;
        if (serial != serial_ || aborted_ || phase_ != Phase::Transfer) return shared->alive;
    }
    if (error) return Fail(kLocalFileCode, LocalFileError("write", error));
    return true;
}

// The file has its whole length and the server sends more: the data
// connection closes here, and the request ends well with a QUIT.
bool TFtpClient::EndAtLimit() {
    const uint64_t serial = serial_;
    overran_ = true;
    if (!Display("! More data than the " + std::to_string(SizeLimit) + " bytes expected: transfer ended there") ||
        serial != serial_)
        return shared_->alive;
    ResetTransfer();
    phase_ = Phase::Quit;
    return Send("QUIT");
}

void TFtpClient::DataSent() {
    FeedUpload();
}

void TFtpClient::DataClosed(int error) {
    if (!dataOpen_ || phase_ != Phase::Transfer) return;  // closed by us, or not ours
    dataOpen_ = false;
    dataClosed_ = true;
    if (request_ == ftpRestartGetAsync) {
        file_.Close();
    } else if (!closingData_ || error) {
        // The server went away before it had every byte.
        Fail(kAbortCode, "426 Connection closed; transfer aborted");
        return;
    }
    TransferMaybeDone();
}

bool TFtpClient::FeedUpload() {
    const auto shared = shared_;  // outlives the client, for the checks after a handler ran
    if (request_ != ftpRestartPutAsync || phase_ != Phase::Transfer || !transferStarted_ || !dataOpen_ ||
        closingData_ || feeding_ || !file_.IsOpen())
        return true;
    feeding_ = true;
    int64_t budget = kSendPerTurn;
    // One chunk at a time and only into an empty queue: the socket keeps at
    // most one chunk, the kernel's buffer carries the rest.
    while (!eof_ && data_->BufferedBytes() == 0 && budget > 0) {
        int error = 0;
        const ssize_t got = file_.Read(buffer_.data(), buffer_.size(), error);
        if (got < 0) {
            feeding_ = false;
            return Fail(kLocalFileCode, LocalFileError("read", error));
        }
        if (got == 0) {
            eof_ = true;
            break;
        }
        if (data_->Send(buffer_.data(), static_cast<int>(got)) < 0) break;  // the close event follows
        queued_ += got;
        budget -= got;
    }
    feeding_ = false;
    const uint64_t serial = serial_;
    const int64_t handed = queued_ - static_cast<int64_t>(data_->BufferedBytes());
    if (handed != moved_) {
        moved_ = handed;
        if (!Progress()) return false;
        if (serial != serial_ || aborted_ || phase_ != Phase::Transfer) return shared->alive;
    }
    if (eof_ && data_->BufferedBytes() == 0) {
        // A FIN, not the reset of Close(): the server must get every byte.
        closingData_ = true;
        data_->CloseGracefully();
        return shared->alive;
    }
    if (data_->BufferedBytes() == 0) {
        // The network took it all: go on after the loop has had its turn (not
        // a zero timer: those wait until no socket is ready at all).
        QTimer::singleShot(1, this, [this, serial] {
            if (serial == serial_) FeedUpload();
        });
    }
    return true;
}

bool TFtpClient::TransferMaybeDone() {
    if (!completion_ || !dataClosed_) return true;
    file_.Close();
    phase_ = Phase::Quit;
    return Send("QUIT");
}

bool TFtpClient::Progress() {
    sinceProgress_.start();
    bool abort = false;
    const uint64_t serial = serial_;
    if (!Emit(OnProgress, ResumeAt + moved_, abort)) return false;
    if (serial != serial_ || !abort || aborted_) return true;
    return AbortTransfer();
}

bool TFtpClient::AbortTransfer() {
    const auto shared = shared_;  // outlives the client, for the checks after a handler ran
    aborted_ = true;
    const uint64_t serial = serial_;
    if (!SetState(ftpAbort) || serial != serial_) return shared->alive;
    if (!Display("! Abort requested") || serial != serial_) return shared->alive;
    result_ = statusCode_ = kAbortCode;
    errorMessage_ = "! Abort requested";
    return Fail(kAbortCode, errorMessage_);  // closes the data connection, then QUIT
}

void TFtpClient::ResetTransfer() {
    dataOpen_ = false;  // so the close below is not taken for the server's
    closingData_ = false;
    data_->Close();
    listener_->Close();
    file_.Close();  // a get keeps every byte that came, for the resume
    std::vector<char>().swap(buffer_);
    moved_ = queued_ = 0;
    dataClosed_ = transferStarted_ = completion_ = aborted_ = eof_ = feeding_ = false;
}
