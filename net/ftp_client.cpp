#include "net/ftp_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <climits>

#include "net/ftp_client_internal.h"
#include "net/tw_socket.h"

using namespace ftp_client_detail;

int ftp_client_detail::StartConnect(TWSocket& socket) {
    try {
        socket.Connect();
        if (socket.State() == wsClosed) return socket.LastError() ? socket.LastError() : EINVAL;
    } catch (const ESocketException&) {
        return socket.LastError() ? socket.LastError() : EINVAL;
    }
    return 0;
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
    file_.Close();                  // every byte that came is on disk already, ready for a resume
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
    const int error = StartConnect(*ctrl_);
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

// --- Time limit -------------------------------------------------------------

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
