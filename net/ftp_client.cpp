#include "net/ftp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <climits>
#include <cstring>

#include "net/tw_socket.h"
#include "platform/files.h"

namespace {

constexpr int kUnableToConnectCode = 425;  // FTP's "can't open data connection"
constexpr int kLocalFileCode = 426;
constexpr int kConnectionLostCode = 421;
constexpr int kTimeoutCode = 426;
constexpr int kAbortCode = 426;
constexpr int kBadCommandCode = 501;
constexpr int kLoginCode = 530;
// Bytes queued for an upload in one turn when the network takes them all at once.
constexpr int64_t kSendPerTurn = 1024 * 1024;

std::string ErrorNumber(const std::string& text, int error) {
    return text + std::to_string(error);
}

// "Unable to write local file, error #27 (File too large)".
std::string LocalFileError(const char* what, int error) {
    return ErrorNumber(std::string("Unable to ") + what + " local file, error #", error) + " (" + std::strerror(error) +
           ")";
}

}  // namespace

struct TFtpClient::Shared {
    bool alive = true;  // false once the client is destroyed
};

struct TFtpClient::Call {
    QEventLoop loop;
    bool done = false;
    bool ok = false;
};

template <class Fn, class... Args>
bool TFtpClient::Emit(const Fn& fn, Args&&... args) {
    if (!fn) return true;
    auto shared = shared_;
    Fn copy = fn;  // the handler may reassign the event or delete the client
    copy(this, std::forward<Args>(args)...);
    return shared->alive;
}

TFtpClient::TFtpClient(QObject* parent)
    : QObject(parent),
      shared_(std::make_shared<Shared>()),
      ctrl_(new TWSocket(this)),
      data_(new TWSocket(this)),
      listener_(new TListenSocket(this)),
      timeoutTimer_(new QTimer(this)) {
    ctrl_->OnSessionConnected = [this](TWSocket*, int error) { ControlConnected(error); };
    ctrl_->OnDataAvailable = [this](TWSocket*, int) { ControlData(); };
    ctrl_->OnSessionClosed = [this](TWSocket*, int error) { ControlClosed(error); };
    ctrl_->OnError = [](TWSocket*) {};  // read back through LastError() where it matters
    data_->OnSessionConnected = [this](TWSocket*, int error) { DataConnected(error); };
    data_->OnDataAvailable = [this](TWSocket*, int) { DataAvailable(); };
    data_->OnSessionClosed = [this](TWSocket*, int error) { DataClosed(error); };
    data_->OnDataSent = [this](TWSocket*, int) { DataSent(); };
    data_->OnError = [](TWSocket*) {};
    listener_->OnSessionAvailable = [this](TListenSocket*) { ListenerReady(); };
    timeoutTimer_->setSingleShot(true);
    connect(timeoutTimer_, &QTimer::timeout, this, [this] { TimeoutTick(); });
}

TFtpClient::~TFtpClient() {
    shared_->alive = false;
    if (call_) call_->done = true;  // the blocking call sees the guard and returns false
    CloseFile();                    // every byte that came is on disk already, ready for a resume
    // The sockets are children: their destructors close without raising events.
}

// --- Requests ---------------------------------------------------------------

bool TFtpClient::RestartGet() {
    return Run(ftpRestartGetAsync);
}

bool TFtpClient::RestartPut() {
    return Run(ftpRestartPutAsync);
}

bool TFtpClient::Quit() {
    if (Busy()) {
        Display("FTP component not ready");
        return false;
    }
    // Every request ends with its control connection closed, so between
    // requests there is no session to quit.
    Display("Not connected");
    return false;
}

bool TFtpClient::Run(TFtpRequest request) {
    if (Busy() || (state_ != ftpReady && state_ != ftpInternalReady && state_ != ftpNotConnected)) {
        Display("FTP component not ready");
        return false;
    }
    auto shared = shared_;
    Call call;
    call_ = &call;
    request_ = request;
    ++serial_;
    if (!Start()) return false;
    // Not exec(): a quit of the application must not end the call while its
    // request still runs, and outside exec() the dispatcher keeps timers at
    // their normal priority next to a busy data socket.
    while (!call.done) call.loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!shared->alive) return false;
    return call.ok;
}

bool TFtpClient::Start() {
    const auto shared = shared_;  // outlives the client, for the checks after a handler ran
    errorMessage_.clear();
    statusCode_ = 0;
    result_ = 0;
    repliesOwed_ = 0;
    overran_ = false;
    parser_.Reset();
    ResetTransfer();
    timeLimitMs_ = Timeout > 0 ? static_cast<int64_t>(Timeout) * 1000 : 0;
    sinceProgress_.start();
    if (timeLimitMs_ > 0) timeoutTimer_->start(static_cast<int>(std::min<int64_t>(timeLimitMs_, INT_MAX)));
    if (request_ == ftpRestartGetAsync) ResumeAt = 0;  // set again from the local file at the REST step

    phase_ = Phase::Banner;
    if (!SetState(ftpDnsLookup)) return false;
    if (!Resolve()) {
        result_ = statusCode_ = EHOSTUNREACH;
        errorMessage_ = "Unable to resolve host name " + HostName;
        if (!Emit(OnSessionConnected, result_)) return false;
        return Finish();
    }
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &server_.sin_addr, dotted, sizeof dotted);
    serverAddress_ = dotted;
    ctrl_->Addr = serverAddress_;
    ctrl_->Port = Port;
    const uint64_t serial = serial_;
    int error = 0;
    try {
        ctrl_->Connect();
        if (ctrl_->State() == wsClosed) error = ctrl_->LastError() ? ctrl_->LastError() : EINVAL;
    } catch (const ESocketException&) {
        error = ctrl_->LastError() ? ctrl_->LastError() : EINVAL;
    }
    if (serial != serial_) return true;
    if (error) {
        ControlConnected(error);
        return shared->alive;
    }
    return true;
}

bool TFtpClient::Resolve() {
    if (inet_pton(AF_INET, HostName.c_str(), &server_.sin_addr) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (HostName.empty() || getaddrinfo(HostName.c_str(), nullptr, &hints, &found) != 0 || !found) {
        if (found) freeaddrinfo(found);
        return false;
    }
    server_.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

bool TFtpClient::SetState(TFtpState state) {
    if (state_ == state) return true;
    state_ = state;
    return Emit(OnStateChange);
}

bool TFtpClient::Display(const std::string& line) {
    displayText_ = line;
    const std::string shown = line;
    return Emit(OnDisplay, shown);
}

bool TFtpClient::Send(const std::string& command) {
    // A name from outside must not smuggle a second command onto the line.
    if (command.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return Fail(kBadCommandCode, "501 Invalid character in command");
    const bool secret = command.rfind("PASS ", 0) == 0;
    if (!Display("> " + (secret ? std::string("PASS ****") : command))) return false;
    ++repliesOwed_;
    if (ctrl_->SendStr(command + "\r\n") < 0) {
        if (result_ == 0) {
            result_ = statusCode_ = kConnectionLostCode;
            errorMessage_ = "421 Connection closed";
        }
        return Finish();
    }
    return SetState(ftpWaitingResponse);
}

// Ends the transfer part: QUIT when the control connection is still up.
bool TFtpClient::Fail(int code, const std::string& text) {
    if (result_ == 0) {
        result_ = statusCode_ = code;
        errorMessage_ = text;
    }
    ResetTransfer();
    if (ctrl_->State() == wsConnected && phase_ != Phase::Quit && phase_ != Phase::Closing) {
        phase_ = Phase::Quit;
        return Send("QUIT");
    }
    return Finish();
}

bool TFtpClient::Finish() {
    const auto shared = shared_;  // outlives the client, for the checks after a handler ran
    timeoutTimer_->stop();
    ResetTransfer();
    phase_ = Phase::Closing;
    const uint64_t serial = serial_;
    if (ctrl_->State() != wsClosed) {
        ctrl_->Close();  // OnSessionClosed comes through ControlClosed
        if (!shared->alive) return false;
        if (serial != serial_) return true;
    }
    if (sessionOpen_) {
        sessionOpen_ = false;
        if (!Emit(OnSessionClosed, 0)) return false;
        if (serial != serial_) return true;
    }
    const int error = result_;
    const TFtpRequest request = request_;
    request_ = ftpNone;
    phase_ = Phase::Idle;
    ResumeAt = 0;
    ++serial_;
    if (Call* call = call_) {
        call_ = nullptr;
        call->done = true;
        call->ok = error == 0;
    }
    if (!SetState(ftpReady)) return false;
    return Emit(OnRequestDone, request, error);
}

// --- Control connection -----------------------------------------------------

void TFtpClient::ControlConnected(int error) {
    if (request_ == ftpNone || phase_ != Phase::Banner || sessionOpen_) return;
    const uint64_t serial = serial_;
    if (error) {
        result_ = statusCode_ = error;
        errorMessage_ = ErrorNumber("Unable to connect to " + HostName + ", error #", error);
        phase_ = Phase::Closing;
        ctrl_->Close();  // no session was open, so nothing is owed to the owner
        if (serial != serial_) return;
        if (!Emit(OnSessionConnected, error) || serial != serial_) return;
        Finish();
        return;
    }
    sessionOpen_ = true;
    repliesOwed_ = 1;  // the greeting
    if (!SetState(ftpConnected) || serial != serial_) return;
    if (!Emit(OnSessionConnected, 0) || serial != serial_) return;
    SetState(ftpWaitingBanner);
}

void TFtpClient::ControlData() {
    char bytes[4096];
    const uint64_t serial = serial_;
    for (;;) {
        const int got = ctrl_->Receive(bytes, sizeof bytes);
        if (got <= 0) return;
        if (request_ == ftpNone) continue;  // nobody waits for it
        if (!parser_.Feed(bytes, static_cast<size_t>(got))) {
            if (result_ == 0) {
                result_ = statusCode_ = kConnectionLostCode;
                errorMessage_ = "421 Invalid reply from server";
            }
            Finish();  // a stream that is not FTP gets no QUIT
            return;
        }
        TFtpReply reply;
        while (parser_.Next(reply)) {
            if (!HandleReply(reply) || serial != serial_) return;
        }
    }
}

void TFtpClient::ControlClosed(int error) {
    if (request_ == ftpNone) return;
    const uint64_t serial = serial_;
    const bool wasOpen = sessionOpen_;
    sessionOpen_ = false;
    // The owner hears of the closed session before the request's end.
    if (wasOpen && (!Emit(OnSessionClosed, error) || serial != serial_)) return;
    if (phase_ == Phase::Closing) return;  // whoever closed finishes the request
    if (phase_ == Phase::Quit) {
        Finish();  // the reply to QUIT was lost with the connection: the outcome stands
        return;
    }
    if (result_ == 0) {
        result_ = statusCode_ = kConnectionLostCode;
        errorMessage_ = "421 Connection closed";
    }
    Finish();
}

bool TFtpClient::HandleReply(const TFtpReply& reply) {
    const auto shared = shared_;  // outlives the client, for the checks after a handler ran
    const uint64_t serial = serial_;
    if (!Display("< " + reply.text) || serial != serial_) return shared->alive;
    if (reply.code >= 200 && repliesOwed_ > 0) --repliesOwed_;
    if (result_ == 0) {
        errorMessage_ = reply.text;
        statusCode_ = reply.code;
    }
    if (reply.code < 200 && phase_ != Phase::Transfer) return true;  // a preliminary reply: the final one follows
    const int code = reply.code;
    switch (phase_) {
        case Phase::Idle:
        case Phase::Closing:
        case Phase::DataConnect:
            return true;
        case Phase::Banner:
            if (code != 220) return Fail(code, reply.text);
            if (UserName.empty()) return Fail(kLoginCode, "UserName emtpy");
            phase_ = Phase::User;
            return Send("USER " + UserName);
        case Phase::User:
            if (code == 230) return AfterLogin();
            if (code != 331) return Fail(code, reply.text);
            if (PassWord.empty()) return Fail(kLoginCode, "Password emtpy");
            phase_ = Phase::Pass;
            return Send("PASS " + PassWord);
        case Phase::Pass:
            if (code != 230) return Fail(code, reply.text);
            return AfterLogin();
        case Phase::Cwd:
            if (code != 250 && code != 200) return Fail(code, reply.text);
            phase_ = Phase::Type;
            return Send(Binary ? "TYPE I" : "TYPE A");
        case Phase::Type:
            if (code != 200) return Fail(code, reply.text);
            return AfterType();
        case Phase::DataSetup:
            if (code != 200 && code != 227) return Fail(code, reply.text);
            return AfterDataSetup(reply);
        case Phase::Rest:
            if (code >= 500) return Fail(code, reply.text);
            if (code != 350) ResumeAt = 0;  // no restart: the whole file, from its start
            return StartTransfer();
        case Phase::Transfer:
            return TransferReply(reply);
        case Phase::Quit:
            // A reply still owed to an earlier command may come first.
            if (code == 221 || repliesOwed_ == 0) return Finish();
            return true;
    }
    return true;
}

bool TFtpClient::AfterLogin() {
    if (!HostDirName.empty()) {
        phase_ = Phase::Cwd;
        return Send("CWD " + HostDirName);
    }
    phase_ = Phase::Type;
    return Send(Binary ? "TYPE I" : "TYPE A");
}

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
    int error = 0;
    try {
        data_->Connect();
        if (data_->State() == wsClosed) error = data_->LastError() ? data_->LastError() : EINVAL;
    } catch (const ESocketException&) {
        error = data_->LastError() ? data_->LastError() : EINVAL;
    }
    if (!shared->alive) return false;
    if (serial != serial_) return true;
    if (error) return Fail(kUnableToConnectCode, ErrorNumber("Unable to establish data connection, error #", error));
    return true;
}

bool TFtpClient::StartRest() {
    if (request_ == ftpRestartGetAsync) {
        struct stat info {};
        ResumeAt = (::stat(LocalFileName.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ? info.st_size : 0;
        if (SizeLimit >= 0 && ResumeAt > SizeLimit)
            return Fail(kLocalFileCode,
                        "Local file is longer than the " + std::to_string(SizeLimit) + " bytes expected");
        if (ResumeAt > 0 && ResumeAt == SizeLimit) {
            // Nothing is missing: no data is asked for.
            ResetTransfer();
            phase_ = Phase::Quit;
            return Send("QUIT");
        }
    }
    if (ResumeAt > 0) {
        phase_ = Phase::Rest;
        return Send("REST " + std::to_string(ResumeAt));
    }
    return StartTransfer();
}

bool TFtpClient::StartTransfer() {
    const bool get = request_ == ftpRestartGetAsync;
    if (get) {
        fd_ = ResumeAt > 0 ? ::open(LocalFileName.c_str(), O_WRONLY | O_CLOEXEC)
                           : ::open(LocalFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ >= 0 && ResumeAt > 0 && ::lseek(fd_, ResumeAt, SEEK_SET) != ResumeAt) CloseFile();
        if (fd_ < 0) return Fail(kLocalFileCode, "Unable to open local file");
        buffer_.resize(kWriteChunk);
    } else {
        // A regular file only, not through a link: a pipe put in its place
        // would block here for good, and a link may lead anywhere.
        fd_ = OpenRegularFile(LocalFileName);
        if (fd_ >= 0 && ::lseek(fd_, ResumeAt, SEEK_SET) != ResumeAt) CloseFile();
        if (fd_ < 0) return Fail(kLocalFileCode, "426 Unable to open local file");
        buffer_.resize(kReadChunk);
    }
    phase_ = Phase::Transfer;
    return Send((get ? "RETR " : "STOR ") + HostFileName);
}

bool TFtpClient::TransferReply(const TFtpReply& reply) {
    if (reply.code < 200) {
        transferStarted_ = true;
        return FeedUpload();
    }
    if (reply.code >= 300) return Fail(reply.code, reply.text);
    completion_ = true;
    return TransferMaybeDone();
}

// --- Data connection --------------------------------------------------------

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
    if (request_ != ftpRestartGetAsync || phase_ != Phase::Transfer || fd_ < 0) {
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
    size_t done = 0;
    int error = 0;
    while (done < length) {
        const ssize_t wrote = ::write(fd_, buffer_.data() + done, length - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            error = wrote == 0 ? EIO : errno;
            break;
        }
        done += static_cast<size_t>(wrote);
    }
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
        CloseFile();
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
        closingData_ || feeding_ || fd_ < 0)
        return true;
    feeding_ = true;
    int64_t budget = kSendPerTurn;
    // One chunk at a time and only into an empty queue: the socket keeps at
    // most one chunk, the kernel's buffer carries the rest.
    while (!eof_ && data_->BufferedBytes() == 0 && budget > 0) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            feeding_ = false;
            return Fail(kLocalFileCode, LocalFileError("read", errno));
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
    CloseFile();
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

void TFtpClient::TimeoutTick() {
    if (request_ == ftpNone || timeLimitMs_ <= 0) return;
    const int64_t left = timeLimitMs_ - sinceProgress_.elapsed();
    if (left > 0) {
        timeoutTimer_->start(static_cast<int>(std::min<int64_t>(left, INT_MAX)));
        return;
    }
    if (phase_ != Phase::Quit && result_ == 0) {
        const uint64_t serial = serial_;
        if (phase_ == Phase::Banner && !sessionOpen_) {
            // The server never answered the connection attempt.
            phase_ = Phase::Closing;
            ctrl_->Close();
            if (serial != serial_ || !Emit(OnSessionConnected, ETIMEDOUT) || serial != serial_) return;
        }
        result_ = statusCode_ = kTimeoutCode;
        errorMessage_ = "426 Timeout";
        if (!SetState(ftpAbort) || serial != serial_) return;
        if (!Display("426 Timeout") || serial != serial_) return;
    }
    // A silent server gets no QUIT: waiting for its reply would only double the wait.
    Finish();
}

// --- Local file ---------------------------------------------------------------

void TFtpClient::CloseFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TFtpClient::ResetTransfer() {
    dataOpen_ = false;  // so the close below is not taken for the server's
    closingData_ = false;
    data_->Close();
    listener_->Close();
    CloseFile();  // a get keeps every byte that came, for the resume
    std::vector<char>().swap(buffer_);
    moved_ = queued_ = 0;
    dataClosed_ = transferStarted_ = completion_ = aborted_ = eof_ = feeding_ = false;
}
