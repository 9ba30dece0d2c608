#include "indexd/event_loop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr int kAcceptsPerRound = 64;
constexpr auto kTickInterval = std::chrono::seconds(1);

}  // namespace

Connection::~Connection() {
    if (fd_ >= 0) ::close(fd_);
}

void Connection::send(std::string_view bytes) {
    if (closeNow_) return;
    if (outSent_ > 0 && outSent_ == out_.size()) {
        out_.clear();
        outSent_ = 0;
    }
    out_.append(bytes);
    if (pendingOutput() > EventLoop::kMaxPendingOutput) closeNow_ = true;
}

EventLoop::EventLoop() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
    nextTick_ = Clock::now() + kTickInterval;
}

EventLoop::~EventLoop() {
    connections_.clear();
    for (Listener& l : listeners_) ::close(l.fd);
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

bool EventLoop::listen(const std::string& address, int port, Accept accept, std::string& error) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 512) != 0) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    listeners_.push_back({fd, std::move(accept)});
    return true;
}

void EventLoop::watch(int fd, std::function<void()> onReadable) {
    watched_.push_back({fd, std::move(onReadable)});
}

void EventLoop::stop() {
    const char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
}

void EventLoop::run() {
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    for (;;) {
        fds.clear();
        polled.clear();
        fds.push_back({wakeRead_, POLLIN, 0});
        for (const Listener& l : listeners_) fds.push_back({l.fd, POLLIN, 0});
        for (const Watched& w : watched_) fds.push_back({w.fd, POLLIN, 0});
        const size_t firstConnection = fds.size();
        bool backlog = false;
        for (auto& [id, c] : connections_) {
            const bool busy = c->handler_ && c->handler_->hasBacklog() && !c->closing();
            backlog = backlog || busy;
            short events = c->peerClosed_ || busy ? 0 : POLLIN;
            if (c->pendingOutput() > 0) events |= POLLOUT;
            fds.push_back({c->fd_, events, 0});
            polled.push_back(c.get());
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick_ - Clock::now()).count();
        const int timeout = backlog || wait < 0 ? 0 : static_cast<int>(wait) + 1;
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) break;

        if (fds[0].revents & POLLIN) return;  // stop() was called
        size_t i = 1;
        for (Listener& l : listeners_)
            if (fds[i++].revents & POLLIN) acceptFrom(l);
        for (Watched& w : watched_)
            if (fds[i++].revents & POLLIN) w.onReadable();
        for (size_t k = 0; k < polled.size(); ++k) {
            Connection& c = *polled[k];
            const short revents = fds[firstConnection + k].revents;
            if (revents & (POLLIN | POLLHUP | POLLERR)) readFrom(c);
            if ((revents & POLLOUT) || c.pendingOutput() > 0) writeTo(c);
        }
        if (backlog) resume();
        const auto now = Clock::now();
        if (now >= nextTick_) {
            tick(now);
            nextTick_ = now + kTickInterval;
        }
        reap();
    }
}

void EventLoop::acceptFrom(Listener& listener) {
    for (int n = 0; n < kAcceptsPerRound; ++n) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        const int fd = ::accept4(listener.fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
        auto connection = std::make_unique<Connection>(nextId_++, fd, text);
        Connection& c = *connection;
        connections_.emplace(c.id(), std::move(connection));
        c.handler_ = listener.accept(c);
        if (!c.handler_) c.closeNow();
        writeTo(c);
    }
}

void EventLoop::readFrom(Connection& c) {
    if (c.closeNow_ || c.peerClosed_) return;
    char buffer[kReadChunk];
    const ssize_t n = ::recv(c.fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
        c.lastInput_ = Clock::now();
        // Input after we decided to close is of no interest.
        if (!c.closing() && c.handler_) c.handler_->onInput(std::string_view(buffer, static_cast<size_t>(n)));
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // The peer is gone or half-closed: what is queued may still reach it.
    c.peerClosed_ = true;
    if (n < 0 || c.pendingOutput() == 0)
        c.closeNow_ = true;
    else
        c.closeAfterSending_ = true;
}

void EventLoop::writeTo(Connection& c) {
    while (!c.closeNow_ && c.pendingOutput() > 0) {
        const ssize_t n = ::send(c.fd_, c.out_.data() + c.outSent_, c.pendingOutput(), MSG_NOSIGNAL);
        if (n > 0) {
            c.outSent_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        c.closeNow_ = true;
    }
    if (c.pendingOutput() == 0 && c.outSent_ > 0) {
        c.out_.clear();
        c.outSent_ = 0;
    }
}

void EventLoop::tick(Clock::time_point now) {
    for (auto& [id, c] : connections_)
        if (!c->closing() && c->handler_) c->handler_->onTick(now);
}

void EventLoop::resume() {
    for (auto& [id, c] : connections_) {
        if (c->closing() || !c->handler_ || !c->handler_->hasBacklog()) continue;
        c->handler_->onResume();
        writeTo(*c);
    }
}

void EventLoop::reap() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        Connection& c = *it->second;
        const bool done = c.closeNow_ || (c.closeAfterSending_ && c.pendingOutput() == 0);
        if (!done) {
            ++it;
            continue;
        }
        if (c.handler_) c.handler_->onClosed();
        c.handler_.reset();
        it = connections_.erase(it);
    }
}
