// The control connection of TFtpClient: its events, and the replies that
// lead a request from the greeting through the login to the transfer.

#include "net/ftp_client.h"
#include "net/ftp_client_internal.h"
#include "net/tw_socket.h"

using namespace ftp_client_detail;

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

bool TFtpClient::StartRest() {
    if (request_ == ftpRestartGetAsync) {
        ResumeAt = TFtpLocalFile::SizeOf(LocalFileName);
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
        if (!file_.OpenForGet(LocalFileName, ResumeAt)) return Fail(kLocalFileCode, "Unable to open local file");
        buffer_.resize(kWriteChunk);
    } else {
        if (!file_.OpenForPut(LocalFileName, ResumeAt)) return Fail(kLocalFileCode, "426 Unable to open local file");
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
