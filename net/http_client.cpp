#include "net/http_client.h"

#include <QByteArray>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "net/http_response.h"
#include "net/tw_socket.h"

namespace {

// A header value never gets to end its line early.
std::string HeaderValue(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

std::string Basic(const std::string& user, const std::string& password) {
    const std::string pair = user + ":" + password;
    return QByteArray(pair.data(), static_cast<qsizetype>(pair.size())).toBase64().toStdString();
}

}  // namespace

THttpCli::THttpCli(QObject* parent) : QObject(parent), buffer_(kBufferSize, 0) {
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] { Finish(ETIMEDOUT); });
}

THttpCli::~THttpCli() {
    DropSocket();
}

bool THttpCli::ParseUrl(const std::string& url, Target& target) const {
    return ParseHttpUrl(url, target);
}

std::string THttpCli::ResolveLocation(const std::string& location) const {
    return ResolveHttpLocation(target_, location);
}

std::string THttpCli::RequestText() const {
    Target t = target_;
    if (phase_ == Idle && !ParseUrl(URL, t)) return {};
    std::string path = t.path;
    if (!Proxy.empty()) path = "http://" + t.host + (t.port == "80" ? "" : ":" + t.port) + t.path;
    std::string r = "GET " + path + " HTTP/1.0\r\n";
    auto line = [&r](const char* name, const std::string& value) {
        if (!value.empty()) r += std::string(name) + HeaderValue(value) + "\r\n";
    };
    line("From: ", Sender);
    line("Accept: ", Accept);
    line("Referer: ", Reference);
    line("User-Agent: ", Agent);
    // The port only when it is not the default, as virtual hosts expect.
    line("Host: ", t.host + (t.port == "80" ? "" : ":" + t.port));
    if (NoCache) r += "Pragma: no-cache\r\n";
    line("If-Modified-Since: ", ModifiedSince);
    if (!Username.empty()) line("Authorization: Basic ", Basic(Username, Password));
    if (!Proxy.empty() && !ProxyUsername.empty())
        line("Proxy-Authorization: Basic ", Basic(ProxyUsername, ProxyPassword));
    line("Cookie: ", Cookie);
    line("Range: bytes=", ContentRange);
    r += "\r\n";
    return r;
}

void THttpCli::GetASync() {
    if (busy_) throw EHttpException("HTTP component is busy");
    DropSocket();
    ++generation_;
    busy_ = true;
    redirects_ = 0;
    statusCode_ = 0;
    reasonPhrase_.clear();
    contentLength_ = -1;
    rcvdCount_ = 0;
    rcvdHeader_.clear();
    abortReason_.clear();
    location_ = URL;
    phase_ = Connecting;
    if (!ParseUrl(URL, target_)) {
        Finish(httperrBadUrl);
        return;
    }
    StartConnection();
}

void THttpCli::Abort() {
    if (phase_ == Connecting || phase_ == WaitingHeader || phase_ == WaitingBody) {
        abortReason_ = "Connection aborted on request";
        Finish(httperrAborted);
        return;
    }
    DropSocket();
}

void THttpCli::StartConnection() {
    header_.clear();
    phase_ = Connecting;
    socket_ = std::make_unique<TWSocket>();
    TWSocket* s = socket_.get();
    s->Addr = Proxy.empty() ? target_.host : Proxy;
    s->Port = Proxy.empty() ? target_.port : ProxyPort;
    s->Proto = "tcp";
    s->LocalAddr = LocalAddr;
    s->LineMode = false;
    s->MultiThreaded = MultiThreaded;
    s->OnSessionConnected = [this](TWSocket*, int error) { SocketConnected(error); };
    s->OnDataAvailable = [this](TWSocket*, int) { SocketData(); };
    s->OnSessionClosed = [this](TWSocket*, int error) { SocketClosed(error); };
    s->OnError = [this](TWSocket*) { SocketError(); };
    s->OnBgException = [this](TWSocket*, const std::exception&, bool& canClose) {
        canClose = true;
        SocketError();
    };
    Progress();
    s->Connect();
}

void THttpCli::DropSocket() {
    if (!socket_) return;
    TWSocket* s = socket_.release();
    s->OnSessionConnected = nullptr;
    s->OnDataAvailable = nullptr;
    s->OnSessionClosed = nullptr;
    s->OnError = nullptr;
    s->OnBgException = nullptr;
    s->OnDnsLookupDone = nullptr;
    s->OnDataSent = nullptr;
    s->Close();
    // We may be inside one of its handlers: it goes once they have returned.
    s->deleteLater();
}

void THttpCli::Progress() {
    if (Timeout > 0) timeout_.start(Timeout);
}

void THttpCli::SocketConnected(int error) {
    if (phase_ != Connecting) return;
    if (error) {
        Finish(error);
        return;
    }
    phase_ = WaitingHeader;
    Progress();
    socket_->SendStr(RequestText());
}

void THttpCli::SocketError() {
    if (phase_ != Connecting && phase_ != WaitingHeader && phase_ != WaitingBody) return;
    const int error = socket_ ? socket_->LastError() : 0;
    Finish(error ? error : EHOSTUNREACH);
}

void THttpCli::SocketClosed(int error) {
    switch (phase_) {
        case Connecting:
            Finish(error ? error : ECONNREFUSED);
            break;
        case WaitingHeader:
            Finish(error ? error : httperrBadResponse);
            break;
        case WaitingBody:
            if (error)
                Finish(error);
            else if (contentLength_ >= 0 && rcvdCount_ < contentLength_)
                Finish(httperrShortBody);
            else
                Finish(httperrNoError);
            break;
        default:
            break;
    }
}

void THttpCli::SocketData() {
    if (!socket_) return;
    const int n = socket_->Receive(buffer_.data(), kBufferSize - 1);
    if (n <= 0) return;
    buffer_[n] = 0;
    Progress();
    if (phase_ == WaitingHeader)
        HeaderBytes(buffer_.data(), n);
    else if (phase_ == WaitingBody)
        BodyBytes(buffer_.data(), n);
    // Anything else (bytes past the document) is dropped.
}

void THttpCli::HeaderBytes(const char* data, int length) {
    const size_t searchFrom = header_.size() > 2 ? header_.size() - 2 : 0;
    header_.append(data, length);
    // The block ends at the first empty line, CR LF or bare LF.
    size_t end = std::string::npos, skip = 0;
    FindHeaderEnd(header_, searchFrom, end, skip);
    if (end == std::string::npos) {
        if (header_.size() > kMaxHeaderBytes) Finish(httperrHeaderTooLarge);
        return;
    }
    if (end > kMaxHeaderBytes) {
        Finish(httperrHeaderTooLarge);
        return;
    }
    const std::string block = header_.substr(0, end);
    const std::string rest = header_.substr(end + skip);
    header_.clear();
    TWSocket* connection = socket_.get();
    if (!HeaderComplete(block)) return;
    phase_ = WaitingBody;
    if (OnDocBegin) OnDocBegin(this);
    if (phase_ != WaitingBody || socket_.get() != connection) return;
    const bool noBody =
        contentLength_ == 0 || statusCode_ == 204 || statusCode_ == 304 || (statusCode_ >= 100 && statusCode_ < 200);
    if (noBody) {
        Finish(httperrNoError);
        return;
    }
    if (!rest.empty()) BodyBytes(rest.data(), static_cast<int>(rest.size()));
}

bool THttpCli::HeaderComplete(const std::string& block) {
    THttpResponseHead head;
    const int error = ParseResponseHead(block, head);
    if (error == httperrBadResponse) {
        Finish(httperrBadResponse);
        return false;
    }
    statusCode_ = head.statusCode;
    reasonPhrase_ = head.reasonPhrase;
    contentLength_ = head.contentLength;
    rcvdHeader_ = std::move(head.lines);
    if (error != 0) {
        Finish(error);
        return false;
    }
    const std::string& location = head.location;
    const bool redirect =
        statusCode_ == 301 || statusCode_ == 302 || statusCode_ == 303 || statusCode_ == 307 || statusCode_ == 308;
    if (!redirect || location.empty()) return true;

    if (redirects_ >= kMaxRedirects) {
        Finish(httperrTooManyRedirects);
        return false;
    }
    const std::string next = ResolveLocation(location);
    Target target;
    if (!ParseUrl(next, target)) {
        Finish(httperrBadUrl);
        return false;
    }
    ++redirects_;
    DropSocket();
    target_ = target;
    location_ = next;
    statusCode_ = 0;
    reasonPhrase_.clear();
    contentLength_ = -1;
    rcvdHeader_.clear();
    StartConnection();
    return false;
}

void THttpCli::BodyBytes(const char* data, int length) {
    std::int64_t take = length;
    if (contentLength_ >= 0) take = std::min<std::int64_t>(take, contentLength_ - rcvdCount_);
    TWSocket* connection = socket_.get();
    for (std::int64_t offset = 0; offset < take;) {
        const int piece = static_cast<int>(std::min<std::int64_t>(take - offset, kBufferSize - 1));
        std::memmove(buffer_.data(), data + offset, piece);
        buffer_[piece] = 0;
        rcvdCount_ += piece;
        offset += piece;
        if (OnDocData) OnDocData(this, buffer_.data(), piece);
        if (phase_ != WaitingBody || socket_.get() != connection) return;
    }
    if (contentLength_ >= 0 && rcvdCount_ >= contentLength_) Finish(httperrNoError);
}

void THttpCli::Finish(int error) {
    if (phase_ == Idle || phase_ == Finished) return;
    phase_ = Finished;
    timeout_.stop();
    DropSocket();
    const std::uint64_t generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, error] {
            if (generation != generation_) return;
            phase_ = Idle;
            busy_ = false;
            if (OnRequestDone) OnRequestDone(this, httpGET, error);
        },
        Qt::QueuedConnection);
}
