#include "indexd/net/event_loop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "indexd/net/epoll_poller.h"

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr int kAcceptsPerRound = 64;
constexpr auto kTickInterval = std::chrono::milliseconds(1000);
// Each second's look at every connection is taken in this many parts, so
// that with thousands of connections no one turn of the loop does it all.
constexpr int kTickParts = 20;
constexpr auto kTickPartInterval = kTickInterval / kTickParts;
// A listener that cannot accept (no descriptor even in reserve) rests this long.
constexpr auto kListenerPause = std::chrono::milliseconds(250);

// Tokens of what epoll watches: the wake pipe, listeners, watched
// descriptors, and connections by their id (which start above the rest).
constexpr uint64_t kWakeToken = 0;
constexpr uint64_t kListenerTokens = 1;
constexpr uint64_t kWatchedTokens = 1u << 20;
constexpr uint64_t kFirstConnectionId = 1ull << 32;

int OpenReserve() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// A non-blocking TCP socket and the IPv4 address it is to listen on or
// reach; -1 with the reason in error.
int OpenTcpSocket(const std::string& address, int port, sockaddr_in& sa, std::string& error) {
    sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) error = std::string("socket: ") + std::strerror(errno);
    return fd;
}

}  // namespace

Connection::~Connection() {
    if (fd_ >= 0) ::close(fd_);
}

void Connection::touch() {
    if (dirty_ || !loop_) return;
    dirty_ = true;
    loop_->dirty_.push_back(this);
}

void Connection::send(std::string_view bytes) {
    if (closeNow_) return;
    if (outSent_ > 0 && outSent_ == out_.size()) {
        out_.clear();
        outSent_ = 0;
    }
    if (pendingOutput() + bytes.size() > kMaxPendingOutput) {
        closeNow();
        return;
    }
    out_.append(bytes);
    touch();
}

void Connection::closeAfterSending() {
    closeAfterSending_ = true;
    touch();
}

void Connection::closeNow() {
    closeNow_ = true;
    touch();
}

EventLoop::EventLoop(ServerLog log)
    : log_(std::move(log)), noted_(log_), poller_(std::make_unique<EpollPoller>()), nextId_(kFirstConnectionId) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
        poller_->add(wakeRead_, EPOLLIN, kWakeToken);
    }
    reserveFd_ = OpenReserve();
    nextTick_ = Clock::now() + kTickInterval;
}

EventLoop::~EventLoop() {
    connections_.clear();
    for (Listener& l : listeners_) ::close(l.fd);
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
    if (reserveFd_ >= 0) ::close(reserveFd_);
}

bool EventLoop::listen(const std::string& address, int port, Accept accept, std::string& error, ListenerLimits limits) {
    sockaddr_in sa;
    const int fd = OpenTcpSocket(address, port, sa, error);
    if (fd < 0) return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 512) != 0) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (limits.name.empty()) limits.name = "port " + std::to_string(port);
    Listener listener;
    listener.fd = fd;
    listener.port = port;
    listener.accept = std::move(accept);
    listener.limits = std::move(limits);
    listeners_.push_back(std::move(listener));
    poller_->add(fd, EPOLLIN, kListenerTokens + listeners_.size() - 1);
    return true;
}

void EventLoop::watch(int fd, std::function<void()> onReadable) {
    watched_.push_back({fd, std::move(onReadable)});
    poller_->add(fd, EPOLLIN, kWatchedTokens + watched_.size() - 1);
}

bool EventLoop::connect(const std::string& address, int port, const std::string& source, int listenerPort, Accept make,
                        std::string& error) {
    size_t index = listeners_.size();
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].port == listenerPort) index = i;
    if (index == listeners_.size()) {
        error = "no listener on port " + std::to_string(listenerPort);
        return false;
    }
    sockaddr_in sa;
    const int fd = OpenTcpSocket(address, port, sa, error);
    if (fd < 0) return false;
    if (!source.empty()) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            error = "cannot connect from " + source + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
        error = "cannot connect to " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto connection = std::make_unique<Connection>(nextId_++, fd, address, this);
    Connection& c = *connection;
    Listener& l = listeners_[index];
    c.listener_ = index;
    c.connecting_ = true;
    ++l.count;
    ++l.perHost[c.peer()];
    connections_.emplace(c.id(), std::move(connection));
    c.interest_ = EPOLLIN | EPOLLOUT;
    poller_->add(fd, c.interest_, c.id());
    guarded(c, [&] {
        c.handler_ = make(c);
        if (!c.handler_) c.closeNow();
    });
    return true;
}

void EventLoop::at(Clock::time_point when, std::function<void()> work) {
    timers_.emplace(when, std::move(work));
}

void EventLoop::runTimers(Clock::time_point now) {
    while (!timers_.empty() && timers_.begin()->first <= now) {
        std::function<void()> work = std::move(timers_.begin()->second);
        timers_.erase(timers_.begin());
        work();
    }
}

void EventLoop::stop() {
    const char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
}

template <typename Step>
void EventLoop::guarded(Connection& c, Step step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        noted_.note("memory", "out of memory serving connection " + std::to_string(c.id()) + " from " + c.peer() +
                                  "; closing it");
        c.out_.clear();
        c.out_.shrink_to_fit();
        c.outSent_ = 0;
        c.closeNow();
    }
    c.touch();
}

void EventLoop::run() {
    for (;;) {
        bool resumable = false;
        for (uint64_t id : backlog_) {
            auto it = connections_.find(id);
            if (it != connections_.end() && !it->second->outputBacklogged()) resumable = true;
        }
        auto now = Clock::now();
        auto until = nextTick_;
        for (const Listener& l : listeners_)
            if (l.paused) until = std::min(until, l.resumeAt);
        if (!timers_.empty()) until = std::min(until, timers_.begin()->first);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        const int timeout = resumable || wait < 0 ? 0 : static_cast<int>(wait) + 1;
        for (const EpollPoller::Ready& r : poller_->wait(timeout)) {
            if (r.token == kWakeToken) return;  // stop() was called
            if (r.token < kWatchedTokens) {
                acceptFrom(r.token - kListenerTokens);
                continue;
            }
            if (r.token < kFirstConnectionId) {
                watched_[r.token - kWatchedTokens].onReadable();
                continue;
            }
            auto it = connections_.find(r.token);
            if (it == connections_.end()) continue;
            Connection& c = *it->second;
            if (c.connecting_ && (r.events & (EPOLLOUT | EPOLLHUP | EPOLLERR))) {
                int fault = 0;
                socklen_t len = sizeof fault;
                ::getsockopt(c.fd_, SOL_SOCKET, SO_ERROR, &fault, &len);
                c.connecting_ = false;
                if (fault != 0) {
                    c.peerClosed_ = true;
                    c.closeNow_ = true;
                    c.touch();
                    continue;
                }
            }
            if (r.events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readFrom(c);
            if (r.events & EPOLLOUT) c.touch();
        }
        resume();
        now = Clock::now();
        runTimers(now);
        for (Listener& l : listeners_) {
            if (!l.paused || now < l.resumeAt) continue;
            l.paused = false;
            poller_->add(l.fd, EPOLLIN, kListenerTokens + static_cast<uint64_t>(&l - listeners_.data()));
        }
        if (now >= nextTick_) {
            tick(now);
            nextTick_ = now + (connections_.empty() ? kTickInterval : kTickPartInterval);
        }
        settle();
        enforceBudget();
    }
}

bool EventLoop::admit(Listener& l, int fd, const std::string& peer) {
    size_t& fromHost = l.perHost[peer];
    if (l.count < l.limits.connections && fromHost < l.limits.perHost) return true;
    if (fromHost == 0) l.perHost.erase(peer);
    noted_.note(
        "limit " + l.limits.name + peer,
        l.limits.name + ": " +
            (l.count >= l.limits.connections ? "connection limit reached" : "too many connections from " + peer) +
            "; turning " + peer + " away");
    if (!l.limits.refusal.empty()) [[maybe_unused]]
        ssize_t n = ::send(fd, l.limits.refusal.data(), l.limits.refusal.size(), MSG_NOSIGNAL);
    ::close(fd);
    return false;
}

bool EventLoop::acceptWithReserve(Listener& l) {
    // Out of descriptors: give up the spare one for a moment to take the
    // waiting connection off the queue and close it, so the listener does
    // not stay readable and spin the loop.
    noted_.note("descriptors", l.limits.name + ": out of file descriptors (" + std::string(std::strerror(errno)) +
                                   "); turning connections away");
    if (reserveFd_ < 0) return false;
    ::close(reserveFd_);
    reserveFd_ = -1;
    const int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) ::close(fd);
    reserveFd_ = OpenReserve();
    return fd >= 0 && reserveFd_ >= 0;
}

void EventLoop::pause(Listener& l, Clock::time_point now) {
    if (l.paused) return;
    poller_->remove(l.fd);
    l.paused = true;
    l.resumeAt = now + kListenerPause;
}

void EventLoop::acceptFrom(size_t index) {
    Listener& l = listeners_[index];
    for (int n = 0; n < kAcceptsPerRound; ++n) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        const int fd = ::accept4(l.fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                if (acceptWithReserve(l)) continue;
                pause(l, Clock::now());
                return;
            }
            if (errno == ENOBUFS || errno == ENOMEM) {
                noted_.note("descriptors", l.limits.name + ": cannot accept: " + std::strerror(errno));
                pause(l, Clock::now());
            }
            return;
        }
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
        if (!admit(l, fd, text)) continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::unique_ptr<Connection> connection;
        try {
            connection = std::make_unique<Connection>(nextId_++, fd, text, this);
        } catch (const std::bad_alloc&) {
            ::close(fd);
            noted_.note("memory", l.limits.name + ": out of memory; turning " + std::string(text) + " away");
            continue;
        }
        Connection& c = *connection;
        c.listener_ = index;
        ++l.count;
        ++l.perHost[c.peer()];
        connections_.emplace(c.id(), std::move(connection));
        c.interest_ = EPOLLIN;
        poller_->add(fd, EPOLLIN, c.id());
        guarded(c, [&] {
            c.handler_ = l.accept(c);
            if (!c.handler_) c.closeNow();
        });
    }
}

void EventLoop::readFrom(Connection& c) {
    c.touch();
    if (c.closeNow_ || c.peerClosed_) return;
    char buffer[kReadChunk];
    const ssize_t n = ::recv(c.fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
        c.lastInput_ = Clock::now();
        // Input after we decided to close is of no interest.
        if (!c.closing() && c.handler_)
            guarded(c, [&] { c.handler_->onInput(std::string_view(buffer, static_cast<size_t>(n))); });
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
    if (c.connecting_) return;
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
        // A large answer's room is given back once it has gone.
        if (c.out_.capacity() > kReadChunk) c.out_.shrink_to_fit();
    }
}

void EventLoop::tick(Clock::time_point now) {
    // The connections after the last one looked at, in order of their ids
    // (the newest last): a part of them this time, so that each is looked
    // at about once a second.
    const size_t part = (connections_.size() + kTickParts - 1) / kTickParts;
    auto it = connections_.upper_bound(tickedUpTo_);
    for (size_t n = 0; n < part && it != connections_.end(); ++n, ++it) {
        Connection& c = *it->second;
        tickedUpTo_ = c.id_;
        if (!c.closing() && c.handler_) guarded(c, [&] { c.handler_->onTick(now); });
    }
    if (it == connections_.end()) tickedUpTo_ = 0;  // the next part starts over
}

void EventLoop::resume() {
    if (backlog_.empty()) return;
    std::vector<uint64_t> waiting;
    waiting.swap(backlog_);
    for (uint64_t id : waiting) {
        auto it = connections_.find(id);
        if (it == connections_.end()) continue;
        Connection& c = *it->second;
        if (c.closing() || !c.handler_ || !c.handler_->hasBacklog()) continue;
        if (c.outputBacklogged()) {
            c.touch();  // still waiting; kept in the list by settle()
            continue;
        }
        guarded(c, [&] { c.handler_->onResume(); });
    }
}

void EventLoop::erase(Connection& c) {
    if (c.handler_) {
        try {
            c.handler_->onClosed();
        } catch (const std::bad_alloc&) {
        }
        c.handler_.reset();
    }
    if (c.dirty_) dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), &c), dirty_.end());
    Listener& l = listeners_[c.listener_];
    --l.count;
    auto host = l.perHost.find(c.peer_);
    if (host != l.perHost.end() && --host->second == 0) l.perHost.erase(host);
    buffered_ -= c.accounted_;
    poller_->remove(c.fd_);
    connections_.erase(c.id_);
}

void EventLoop::settle() {
    // Closing one connection may touch others (a session taken over), so
    // the list is taken until it stays empty.
    while (!dirty_.empty()) {
        std::vector<Connection*> touched;
        touched.swap(dirty_);
        for (Connection* c : touched) c->dirty_ = false;
        for (Connection* c : touched) {
            if (c->dirty_) continue;  // touched again, settled below with the next round
            writeTo(*c);
            const bool done = c->closeNow_ || (c->closeAfterSending_ && c->pendingOutput() == 0);
            if (done) {
                erase(*c);
                continue;
            }
            const size_t usage = c->out_.capacity() + (c->handler_ ? c->handler_->bufferedBytes() : 0);
            buffered_ = buffered_ - c->accounted_ + usage;
            c->accounted_ = usage;
            const bool busy = c->handler_ && c->handler_->hasBacklog() && !c->closing();
            if (busy) backlog_.push_back(c->id_);
            uint32_t interest = 0;
            const bool wants = !c->handler_ || c->handler_->wantsInput();
            if (!c->peerClosed_ && !busy && wants && !c->closing() && !c->outputBacklogged()) interest |= EPOLLIN;
            if (c->pendingOutput() > 0 || c->connecting_) interest |= EPOLLOUT;
            if (interest != c->interest_) {
                poller_->change(c->fd_, interest, c->id_);
                c->interest_ = interest;
            }
        }
    }
    std::sort(backlog_.begin(), backlog_.end());
    backlog_.erase(std::unique(backlog_.begin(), backlog_.end()), backlog_.end());
}

void EventLoop::enforceBudget() {
    while (buffered_ > budget_ && !connections_.empty()) {
        Connection* largest = nullptr;
        for (auto& [id, c] : connections_)
            if (!largest || c->accounted_ > largest->accounted_) largest = c.get();
        noted_.note("budget", "buffers hold " + std::to_string(buffered_ >> 10) + " KiB, over the budget of " +
                                  std::to_string(budget_ >> 10) + " KiB: closing connection " +
                                  std::to_string(largest->id_) + " from " + largest->peer_ + ", which holds " +
                                  std::to_string(largest->accounted_ >> 10) + " KiB");
        largest->closeNow_ = true;
        erase(*largest);
    }
}
