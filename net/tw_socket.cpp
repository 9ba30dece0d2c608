#include "net/tw_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <exception>

namespace {

std::string CallFailure(const std::string& call, int error) {
    return call + ": " + std::strerror(error) + " (#" + std::to_string(error) + ")";
}

bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Connect outcomes that the network gives; on another system they arrive as
// the result of the attempt, so they are reported the same way here.
bool IsConnectOutcome(int error) {
    return error == ECONNREFUSED || error == ENETUNREACH || error == EHOSTUNREACH || error == ETIMEDOUT ||
           error == ECONNRESET;
}

std::string Dotted(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

// Above this the send queue's memory is given back once it drains, so one big
// upload does not keep megabytes for the life of the socket.
constexpr size_t kKeptQueueCapacity = 1 << 20;

}  // namespace

struct TWSocket::Impl {
    // An exception that no OnBgException took; rethrown when the socket's
    // own bookkeeping is done.
    using Pending = std::exception_ptr;

    explicit Impl(TWSocket* owner) : q(owner) {}

    TWSocket* const q;
    int fd = -1;
    QSocketNotifier* readNotifier = nullptr;
    QSocketNotifier* writeNotifier = nullptr;
    QTimer* flushTimer = nullptr;
    std::string outBuffer;  // bytes before outOffset have left already
    size_t outOffset = 0;
    bool dataSentPending = false;
    bool closingGracefully = false;
    bool finSent = false;
    bool endOfStream = false;  // seen by Receive()
    int streamError = 0;       // seen by Receive()
    unsigned generation = 0;   // changes whenever a connection starts or ends
    std::string errorText;

    size_t Queued() const { return outBuffer.size() - outOffset; }

    // Runs one event handler; false when the socket is gone or no longer
    // carries the connection it carried before the call.
    bool Raise(Pending& pending, const std::function<void()>& call) {
        TWSocket* const owner = q;
        QPointer<TWSocket> self(owner);
        const unsigned before = generation;
        try {
            call();
        } catch (const std::exception& e) {
            if (self && owner->OnBgException) {
                bool canClose = false;
                auto handler = owner->OnBgException;
                try {
                    handler(owner, e, canClose);
                    if (self && canClose && owner->d->generation == before) owner->Close();
                } catch (...) {
                    if (!pending) pending = std::current_exception();
                }
            } else if (!pending) {
                pending = std::current_exception();
            }
        } catch (...) {
            if (!pending) pending = std::current_exception();
        }
        return self && owner->d->generation == before;
    }

    template <class Handler, class... Args>
    bool Fire(Pending& pending, const Handler& member, Args... args) {
        if (!member) return true;
        Handler handler = member;  // the handler may delete the socket that holds it
        TWSocket* const owner = q;
        return Raise(pending, [&] { handler(owner, args...); });
    }

    void ReportError(Pending& pending, const std::string& text, int error) {
        q->lastError_ = error;
        errorText = text;
        if (!q->OnError) throw ESocketException(text);
        Fire(pending, q->OnError);
    }

    void Open(int newFd) {
        fd = newFd;
        ++generation;
        readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        readNotifier->setEnabled(false);
        QObject::connect(readNotifier, &QSocketNotifier::activated, q, [this] { OnReadable(); });
        writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write);
        writeNotifier->setEnabled(false);
        QObject::connect(writeNotifier, &QSocketNotifier::activated, q, [this] { OnWritable(); });
    }

    // Drops the descriptor and everything tied to it, raising nothing.
    void Teardown() {
        if (fd < 0) return;
        delete readNotifier;
        delete writeNotifier;
        readNotifier = writeNotifier = nullptr;
        if (flushTimer) flushTimer->stop();
        ::close(fd);
        fd = -1;
        ++generation;
        std::string().swap(outBuffer);
        outOffset = 0;
        dataSentPending = closingGracefully = finSent = endOfStream = false;
        streamError = 0;
        q->state_ = wsClosed;
    }

    void CloseWithEvent(Pending& pending, int error) {
        if (fd < 0) return;
        Teardown();
        if (error) q->lastError_ = error;
        Fire(pending, q->OnSessionClosed, error);
    }

    bool SetOption(Pending& pending, int level, int name, const void* value, socklen_t size, const char* call) {
        if (::setsockopt(fd, level, name, value, size) == 0) return true;
        const int error = errno;
        Teardown();
        ReportError(pending, CallFailure(call, error), error);
        return false;
    }

    bool ApplyOptions(Pending& pending) {
        const int on = 1;
        if (!SetOption(pending, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on, "setsockopt(SO_REUSEADDR)")) return false;
        linger lingerOption{};
        lingerOption.l_onoff = q->LingerOnOff ? 1 : 0;
        lingerOption.l_linger = q->LingerTimeout;
        if (!SetOption(pending, SOL_SOCKET, SO_LINGER, &lingerOption, sizeof lingerOption, "setsockopt(SO_LINGER)"))
            return false;
        return SetOption(pending, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on, "setsockopt(SO_KEEPALIVE)");
    }

    // A failure found before any traffic: its text and error number.
    struct Failure {
        std::string text;
        int error = 0;
    };

    static bool ResolvePort(const std::string& text, uint16_t& port, Failure& failure) {
        const bool numeric = text.find_first_not_of("0123456789") == std::string::npos;
        if (numeric && !text.empty() && text.size() <= 5 && std::stoi(text) <= 65535) {
            port = static_cast<uint16_t>(std::stoi(text));
            return true;
        }
        if (!numeric && !text.empty()) {
            servent entry{}, *found = nullptr;
            char scratch[1024];
            if (getservbyname_r(text.c_str(), "tcp", &entry, scratch, sizeof scratch, &found) == 0 && found) {
                port = ntohs(static_cast<uint16_t>(found->s_port));
                return true;
            }
        }
        failure = {"Connect: Invalid Port '" + text + "'", EINVAL};
        return false;
    }

    // A dotted address as it stands, a name through the resolver (which waits).
    static bool ResolveHost(const std::string& host, in_addr& address, Failure& failure) {
        if (inet_pton(AF_INET, host.c_str(), &address) == 1) return true;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        const int status = getaddrinfo(host.c_str(), nullptr, &hints, &result);
        if (status == 0 && result) {
            address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
            freeaddrinfo(result);
            return true;
        }
        if (result) freeaddrinfo(result);
        const int error = status == EAI_SYSTEM ? errno : status;
        const std::string reason = status == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(status);
        failure = {"getaddrinfo(" + host + "): " + reason + " (#" + std::to_string(error) + ")", error};
        return false;
    }

    void StartConnect(Pending& pending) {
        if (fd >= 0 || q->state_ != wsClosed) return ReportError(pending, "Connect: Socket already in use", EISCONN);
        if (q->Port.empty()) return ReportError(pending, "Connect: No Port Specified", EINVAL);
        if (q->Addr.empty()) return ReportError(pending, "Connect: No IP Address Specified", EINVAL);
        if (strcasecmp(q->Proto.c_str(), "tcp") != 0)
            return ReportError(pending, "Connect: Unsupported Protocol '" + q->Proto + "'", EPROTONOSUPPORT);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        uint16_t port = 0;
        Failure failure;
        if (!ResolvePort(q->Port, port, failure) || !ResolveHost(q->Addr, remote.sin_addr, failure))
            return ReportError(pending, failure.text, failure.error);
        remote.sin_port = htons(port);

        const int newFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (newFd < 0) {
            const int error = errno;
            return ReportError(pending, CallFailure("socket", error), error);
        }
        Open(newFd);
        q->state_ = wsOpened;
        if (!ApplyOptions(pending)) return;
        if (!BindLocal(pending)) return;

        const unsigned attempt = generation;
        q->state_ = wsConnecting;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0 || errno == EINPROGRESS) {
            writeNotifier->setEnabled(true);  // writable = the attempt has ended
            return;
        }
        const int error = errno;
        if (IsConnectOutcome(error)) {
            // Report it the way a late failure is reported: from the event loop.
            QTimer::singleShot(0, q, [this, attempt, error] {
                if (generation != attempt) return;
                Pending late;
                ConnectDone(late, error);
                if (late) std::rethrow_exception(late);
            });
            return;
        }
        Teardown();
        ReportError(pending, CallFailure("Connect", error), error);
    }

    bool BindLocal(Pending& pending) {
        if (q->LocalAddr == "0.0.0.0" && q->LocalPort == "0") return true;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        uint16_t port = 0;
        Failure failure;
        if (ResolvePort(q->LocalPort, port, failure) && ResolveHost(q->LocalAddr, local.sin_addr, failure)) {
            local.sin_port = htons(port);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) return true;
            const int error = errno;
            failure = {CallFailure("bind", error), error};
        }
        Teardown();
        ReportError(pending, failure.text, failure.error);
        return false;
    }

    void ConnectDone(Pending& pending, int error) {
        if (error == 0) {
            q->state_ = wsConnected;
            writeNotifier->setEnabled(false);
            readNotifier->setEnabled(true);
            Fire(pending, q->OnSessionConnected, 0);
            return;
        }
        q->lastError_ = error;
        if (!Fire(pending, q->OnSessionConnected, error)) return;
        CloseWithEvent(pending, error);
    }

    void OnReadable() {
        Pending pending;
        ReadReady(pending);
        if (pending) std::rethrow_exception(pending);
    }

    void ReadReady(Pending& pending) {
        char probe;
        const ssize_t peeked = ::recv(fd, &probe, 1, MSG_PEEK);
        if (peeked < 0 && (WouldBlock(errno) || errno == EINTR)) return;
        if (peeked < 0) return CloseWithEvent(pending, errno);
        if (peeked == 0) return CloseWithEvent(pending, 0);  // the peer closed and nothing is left unread
        if (!q->OnDataAvailable) {
            // Nobody reads: drop the bytes, so that the peer's close is still seen.
            char discard[65536];
            while (::recv(fd, discard, sizeof discard, 0) > 0) {
            }
            return;
        }
        if (!Fire(pending, q->OnDataAvailable, 0)) return;
        // What is left unread brings the notifier back; an end seen by
        // Receive() closes now.
        if (streamError) return CloseWithEvent(pending, streamError);
        if (endOfStream) CloseWithEvent(pending, 0);
    }

    void OnWritable() {
        Pending pending;
        WriteReady(pending);
        if (pending) std::rethrow_exception(pending);
    }

    void WriteReady(Pending& pending) {
        if (q->state_ == wsConnecting) {
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
            return ConnectDone(pending, error);
        }
        if (!Flush(pending)) return;
        if (Queued() > 0) return;
        writeNotifier->setEnabled(false);
        if (dataSentPending) {
            dataSentPending = false;
            if (!Fire(pending, q->OnDataSent, 0)) return;
        }
        if (closingGracefully && !finSent && Queued() == 0) SendFin(pending);
    }

    // Hands queued bytes to the network until it takes no more; false when the
    // connection failed (and has been closed).
    bool Flush(Pending& pending) {
        bool progress = false;
        while (Queued() > 0) {
            const ssize_t sent = ::send(fd, outBuffer.data() + outOffset, Queued(), MSG_NOSIGNAL);
            if (sent > 0) {
                outOffset += static_cast<size_t>(sent);
                progress = true;
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && WouldBlock(errno)) break;
            CloseWithEvent(pending, sent < 0 ? errno : EPIPE);
            return false;
        }
        if (Queued() == 0) {
            if (outBuffer.capacity() > kKeptQueueCapacity)
                std::string().swap(outBuffer);
            else
                outBuffer.clear();
            outOffset = 0;
        }
        if (progress && closingGracefully && flushTimer->isActive()) flushTimer->start();
        return true;
    }

    int Send(Pending& pending, const char* data, size_t length) {
        if (fd < 0 || q->state_ != wsConnected || closingGracefully) {
            const int error = closingGracefully ? ESHUTDOWN : ENOTCONN;
            ReportError(pending, CallFailure("Send", error), error);
            return -1;
        }
        if (length == 0) return 0;
        size_t taken = 0;
        if (Queued() == 0) {
            // Nothing waits: hand the bytes over directly and queue only the rest.
            for (;;) {
                const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
                if (sent < 0 && errno == EINTR) continue;
                if (sent > 0) taken = static_cast<size_t>(sent);
                if (sent < 0 && !WouldBlock(errno)) {
                    // The connection is gone; the read side reports it, or
                    // failing that this does, from the event loop.
                    const int error = errno;
                    const unsigned connection = generation;
                    QTimer::singleShot(0, q, [this, connection, error] {
                        if (generation != connection) return;
                        Pending late;
                        CloseWithEvent(late, error);
                        if (late) std::rethrow_exception(late);
                    });
                    return static_cast<int>(length);
                }
                break;
            }
        }
        if (taken < length) {
            if (outOffset > 0 && outOffset >= Queued()) {
                outBuffer.erase(0, outOffset);  // amortised: at most as much as is kept
                outOffset = 0;
            }
            outBuffer.append(data + taken, length - taken);
        }
        dataSentPending = true;
        writeNotifier->setEnabled(true);
        return static_cast<int>(length);
    }

    void BeginGracefulClose(Pending& pending) {
        closingGracefully = true;
        if (!flushTimer) {
            flushTimer = new QTimer(q);
            flushTimer->setSingleShot(true);
            QObject::connect(flushTimer, &QTimer::timeout, q, [this] {
                Pending late;
                CloseWithEvent(late, ETIMEDOUT);
                if (late) std::rethrow_exception(late);
            });
        }
        if (q->FlushTimeout > 0) flushTimer->start(q->FlushTimeout * 1000);
        if (Queued() == 0 && !dataSentPending) SendFin(pending);
    }

    void SendFin(Pending& pending) {
        // From here on, closing the descriptor must not reset what is on its way.
        linger lingerOff{};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lingerOff, sizeof lingerOff);
        if (::shutdown(fd, SHUT_WR) != 0) return CloseWithEvent(pending, errno);
        finSent = true;
    }
};

TWSocket::TWSocket(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

TWSocket::~TWSocket() {
    d->Teardown();
}

const std::string& TWSocket::LastErrorText() const {
    return d->errorText;
}

std::string TWSocket::GetXAddr() const {
    if (d->fd < 0) return {};
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(d->fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET) return {};
    return Dotted(local);
}

void TWSocket::Connect() {
    Impl::Pending pending;
    d->StartConnect(pending);
    if (pending) std::rethrow_exception(pending);
}

void TWSocket::Close() {
    Impl::Pending pending;
    d->CloseWithEvent(pending, 0);
    if (pending) std::rethrow_exception(pending);
}

void TWSocket::CloseGracefully() {
    if (d->fd < 0 || d->closingGracefully) return;
    if (state_ != wsConnected) return Close();
    Impl::Pending pending;
    d->BeginGracefulClose(pending);
    if (pending) std::rethrow_exception(pending);
}

int TWSocket::Receive(void* buffer, int size) {
    if (d->fd < 0 || state_ != wsConnected) {
        lastError_ = ENOTCONN;
        return -1;
    }
    if (size <= 0 || !buffer) return size == 0 ? 0 : -1;
    ssize_t got;
    do {
        got = ::recv(d->fd, buffer, static_cast<size_t>(size), 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0) return static_cast<int>(got);
    if (got == 0) {
        d->endOfStream = true;
        return -1;
    }
    lastError_ = errno;
    if (!WouldBlock(errno)) d->streamError = errno;
    return -1;
}

int TWSocket::SendStr(const std::string& text) {
    return Send(text.data(), static_cast<int>(text.size()));
}

int TWSocket::Send(const void* data, int length) {
    Impl::Pending pending;
    int result;
    if (length < 0 || (!data && length > 0)) {
        d->ReportError(pending, CallFailure("Send", EINVAL), EINVAL);
        result = -1;
    } else {
        result = d->Send(pending, static_cast<const char*>(data), static_cast<size_t>(length));
    }
    if (pending) std::rethrow_exception(pending);
    return result;
}

size_t TWSocket::BufferedBytes() const {
    return d->Queued();
}

void TWSocket::Dup(int fd) {
    Impl::Pending pending;
    if (d->fd >= 0 || state_ != wsClosed) {
        if (fd >= 0) ::close(fd);
        d->ReportError(pending, "Dup: Socket already in use", EISCONN);
    } else if (fd < 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        if (fd >= 0) ::close(fd);
        d->ReportError(pending, CallFailure("Dup", EBADF), EBADF);
    } else {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        d->Open(fd);
        state_ = wsOpened;
        if (d->ApplyOptions(pending)) {
            state_ = wsConnected;
            d->readNotifier->setEnabled(true);
        }
    }
    if (pending) std::rethrow_exception(pending);
}

TListenSocket::TListenSocket(QObject* parent) : QObject(parent) {}

TListenSocket::~TListenSocket() {
    Close();
}

bool TListenSocket::Listen(const std::string& address) {
    Close();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        lastError_ = EINVAL;
        return false;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd_ < 0 || ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(fd_, 8) != 0) {
        lastError_ = errno;
        Close();
        return false;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        if (!OnSessionAvailable) return;
        auto handler = OnSessionAvailable;  // the handler may delete this socket
        handler(this);
    });
    return true;
}

int TListenSocket::LocalPort() const {
    if (fd_ < 0) return 0;
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
}

int TListenSocket::Accept() {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    int accepted;
    do {
        accepted = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0) lastError_ = errno;
    return accepted;
}

void TListenSocket::Close() {
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
