#include "headless/control_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "headless/command_stream.h"
#include "headless/console.h"

namespace {

constexpr size_t kMaxConnections = 16;
constexpr size_t kMaxUnsent = 4u << 20;

bool Address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

}  // namespace

class TControlSocket::Connection {
public:
    Connection(TControlSocket& owner, int fd)
        : owner_(owner),
          fd_(fd),
          stream_([&owner](const std::string& line, const ConsoleReply& r) { owner.console_.execute(line, r); },
                  ConsoleReply{[this](const std::string& s) { send("> ", s); },
                               [this](const std::string& s) { send("! ", s); },
                               [this] {
                                   send("", ".");
                                   if (inputEnded_) QTimer::singleShot(0, &reader_, [this] { closeWhenAnswered(); });
                               }}),
          reader_(fd, QSocketNotifier::Read),
          writer_(fd, QSocketNotifier::Write) {
        writer_.setEnabled(false);
        QObject::connect(&reader_, &QSocketNotifier::activated, [this] { readable(); });
        QObject::connect(&writer_, &QSocketNotifier::activated, [this] { flush(); });
    }
    ~Connection() { ::close(fd_); }

private:
    void readable() {
        char buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) {
            // The asker is done asking (or gone): what it asked is still answered.
            reader_.setEnabled(false);
            inputEnded_ = true;
            stream_.finish();
            closeWhenAnswered();
            return;
        }
        if (!stream_.feed(buf, static_cast<size_t>(n))) closeLater();
    }

    // An answer line, with each line feed inside it making a line of its own.
    void send(const char* prefix, const std::string& text) {
        size_t start = 0;
        do {
            const size_t nl = text.find('\n', start);
            unsent_ += prefix + text.substr(start, nl == std::string::npos ? nl : nl - start) + "\n";
            start = nl == std::string::npos ? nl : nl + 1;
        } while (start != std::string::npos && start < text.size());
        if (unsent_.size() > kMaxUnsent) {
            closeLater();
            return;
        }
        flush();
    }

    void flush() {
        while (!unsent_.empty()) {
            const ssize_t n = ::send(fd_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;
            if (n <= 0) {
                unsent_.clear();
                closeLater();
                return;
            }
            unsent_.erase(0, static_cast<size_t>(n));
        }
        writer_.setEnabled(!unsent_.empty());
        if (unsent_.empty() && inputEnded_ && !stream_.busy()) closeLater();
    }

    void closeWhenAnswered() {
        if (!stream_.busy() && unsent_.empty()) closeLater();
    }

    void closeLater() {
        if (closing_) return;
        closing_ = true;
        reader_.setEnabled(false);
        writer_.setEnabled(false);
        TControlSocket* owner = &owner_;
        const int fd = fd_;
        QTimer::singleShot(0, owner, [owner, fd] { owner->drop(fd); });
    }

    TControlSocket& owner_;
    int fd_;
    TCommandStream stream_;
    QSocketNotifier reader_, writer_;
    std::string unsent_;
    bool closing_ = false, inputEnded_ = false;
};

TControlSocket::TControlSocket(THeadlessConsole& console, QObject* parent) : QObject(parent), console_(console) {}

TControlSocket::~TControlSocket() {
    connections_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

bool TControlSocket::listen(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!Address(path, address)) {
        error = "the control socket path is empty or longer than " + std::to_string(sizeof address.sun_path - 1) +
                " bytes: " + path;
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        // Only a socket is replaced, and only when nobody answers on it.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (probe >= 0) ::close(probe);
        if (!S_ISSOCK(st.st_mode) || live) {
            ::close(fd);
            error = live ? "another node answers on " + path : path + " exists and is not a socket";
            return false;
        }
        ::unlink(path.c_str());
    }
    // Nobody but the owner may connect, from the first moment on.
    const mode_t before = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int bindError = errno;
    ::umask(before);
    if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        error = path + ": " + std::strerror(bound != 0 ? bindError : errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    auto* notifier = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TControlSocket::accept);
    return true;
}

void TControlSocket::accept() {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (connections_.size() >= kMaxConnections) {
        const char busy[] = "! the node has too many control connections\n.\n";
        [[maybe_unused]] ssize_t n = ::send(fd, busy, sizeof busy - 1, MSG_NOSIGNAL);
        ::close(fd);
        return;
    }
    connections_[fd] = std::make_unique<Connection>(*this, fd);
}

void TControlSocket::drop(int fd) {
    connections_.erase(fd);
}
