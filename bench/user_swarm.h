// Many users of one index server, driven from one thread with epoll so that
// the benchmark's thousands of sockets cost it nothing while they are
// quiet: each user logs in, sends its shared-file list in the client's
// batches and opens its search connection, a few users at a time (the rest
// wait their turn). What each step took, as its client saw it. Once in, a
// user's sockets serve one exchange at a time (WireSocket::exchange).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "index_wire_client.h"

// A non-blocking connection to the server with what it has sent so far.
class WireSocket {
public:
    WireSocket() = default;
    WireSocket(const char* address, int port, long from) : fd_(ConnectTo(address, port, from, SOCK_NONBLOCK)) {
        if (fd_ < 0) Fail("connect");
    }
    WireSocket(WireSocket&& o) noexcept { *this = std::move(o); }
    WireSocket& operator=(WireSocket&& o) noexcept {
        std::swap(fd_, o.fd_);
        std::swap(in_, o.in_);
        std::swap(out_, o.out_);
        return *this;
    }
    ~WireSocket() { close(); }

    int fd() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    void queue(const std::string& bytes) { out_ += bytes; }
    // Writes what the socket takes; true once nothing is left to write.
    bool flush() {
        while (!out_.empty()) {
            const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN)) return false;
            if (n <= 0) Fail("send");
            out_.erase(0, static_cast<size_t>(n));
        }
        return true;
    }
    // Reads what has come; a whole reply once there is one.
    std::optional<WireReply> receive() {
        if (std::optional<WireReply> r = in_.next()) return r;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN)) return in_.next();
            if (n <= 0) Fail("the server closed a connection");
            in_.append(chunk, static_cast<size_t>(n));
            if (static_cast<size_t>(n) < sizeof chunk) return in_.next();
        }
    }
    // Sends a request and waits for its reply.
    WireReply exchange(const std::string& request) {
        queue(request);
        for (;;) {
            const bool sent = flush();
            if (sent)
                if (std::optional<WireReply> r = receive()) return std::move(*r);
            pollfd p{fd_, static_cast<short>(POLLIN | (sent ? 0 : POLLOUT)), 0};
            if (::poll(&p, 1, 60000) != 1) Fail("no answer within a minute");
        }
    }

    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "many clients bench: %s (%s)\n", what, std::strerror(errno));
        std::abort();
    }

private:
    int fd_ = -1;
    WireReplyReader in_;
    std::string out_;
};

class UserSwarm {
public:
    using Clock = std::chrono::steady_clock;
    struct User {
        std::string name;
        WireSocket session, search;
    };
    // One newcomer: its name, the address it comes from and its batches.
    struct Newcomer {
        std::string name;
        size_t from;
        std::vector<std::string> batches;
    };
    // As the clients saw them, in ms.
    std::vector<double> loginMs, batchMs, listMs;

    UserSwarm(const char* address, size_t inFlight) : address_(address), inFlight_(inFlight) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    }
    ~UserSwarm() { ::close(epoll_); }

    // Takes `count` newcomers, made in order by `make` on a thread of their
    // own (so that making them does not hold up the others' exchanges);
    // returns once all are logged in with their lists sent.
    void bringIn(size_t count, const std::function<Newcomer(size_t)>& make) {
        std::mutex mutex;
        std::condition_variable room;
        std::deque<Newcomer> made;
        std::thread maker([&] {
            for (size_t i = 0; i < count; ++i) {
                Newcomer n = make(i);
                std::unique_lock<std::mutex> lock(mutex);
                room.wait(lock, [&] { return made.size() < 2 * inFlight_; });
                made.push_back(std::move(n));
            }
        });
        std::vector<Arriving> arriving(inFlight_);
        std::vector<size_t> idle;
        for (size_t i = 0; i < inFlight_; ++i) idle.push_back(i);
        size_t started = 0, busy = 0;
        while (started < count || busy > 0) {
            while (started < count && !idle.empty()) {
                std::unique_lock<std::mutex> lock(mutex);
                if (made.empty()) break;
                const size_t slot = idle.back();
                idle.pop_back();
                Arriving& a = arriving[slot];
                a = Arriving();
                a.who = std::move(made.front());
                made.pop_front();
                lock.unlock();
                room.notify_one();
                a.user.name = a.who.name;
                a.user.session = WireSocket(address_, 1500, static_cast<long>(a.who.from));
                watch(a.user.session.fd(), EPOLL_CTL_ADD, EPOLLIN | EPOLLOUT, slot);
                ++started;
                ++busy;
            }
            epoll_event events[256];
            // While the next newcomers are being made, look again soon.
            const int n = ::epoll_wait(epoll_, events, 256, busy == inFlight_ || started == count ? 60000 : 1);
            if (n < 0 || (n == 0 && busy == inFlight_)) WireSocket::Fail("no progress within a minute");
            for (int i = 0; i < n; ++i) {
                const size_t slot = events[i].data.u64;
                if (step(arriving[slot], slot)) {
                    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, arriving[slot].user.session.fd(), nullptr);
                    users.push_back(std::move(arriving[slot].user));
                    idle.push_back(slot);
                    --busy;
                }
            }
        }
        maker.join();
    }

    std::deque<User> users;

private:
    struct Arriving {
        Newcomer who;
        User user;
        size_t next = 0;  // batches sent
        bool greeted = false, loggedIn = false;
        Clock::time_point sentAt, firstBatchAt;
    };

    void watch(int fd, int op, uint32_t events, size_t slot) {
        epoll_event e{};
        e.events = events;
        e.data.u64 = slot;
        if (::epoll_ctl(epoll_, op, fd, &e) != 0) WireSocket::Fail("epoll_ctl");
    }

    static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

    void send(Arriving& a, size_t slot, const std::string& bytes) {
        a.user.session.queue(bytes);
        a.sentAt = Clock::now();
        watch(a.user.session.fd(), EPOLL_CTL_MOD, a.user.session.flush() ? EPOLLIN : EPOLLIN | EPOLLOUT, slot);
    }

    // Moves a newcomer on with what has come; true once it is in.
    bool step(Arriving& a, size_t slot) {
        WireSocket& s = a.user.session;
        if (!s.flush()) return false;
        watch(s.fd(), EPOLL_CTL_MOD, EPOLLIN, slot);
        while (std::optional<WireReply> r = s.receive()) {
            const auto now = Clock::now();
            if (!a.greeted) {
                if (r->line.rfind("201 ", 0) != 0) WireSocket::Fail(("greeting: " + r->line).c_str());
                a.greeted = true;
                send(a, slot, "230 USERDATA " + a.who.name + ":" + a.who.name + "@example.org:pw:Vilnius:1\n");
                continue;
            }
            if (!r->block()) WireSocket::Fail(("unexpected line: " + r->line).c_str());
            const std::string said = r->content();
            if (!a.loggedIn) {
                if (said.rfind("USER OK", 0) != 0) WireSocket::Fail(("login: " + said).c_str());
                a.loggedIn = true;
                loginMs.push_back(Ms(now - a.sentAt));
                a.firstBatchAt = now;
            } else {
                if (said.rfind("DATA OK", 0) != 0) WireSocket::Fail(("batch: " + said).c_str());
                batchMs.push_back(Ms(now - a.sentAt));
            }
            if (a.next < a.who.batches.size()) {
                send(a, slot, a.who.batches[a.next++]);
                continue;
            }
            listMs.push_back(Ms(now - a.firstBatchAt));
            a.user.search = WireSocket(address_, 1600, static_cast<long>(a.who.from));
            return true;
        }
        return false;
    }

    const char* address_;
    size_t inFlight_;
    int epoll_;
};

// Descriptors: the server and this program each need up to two for every
// user (a session and a search connection). Raises the limit when it is too
// low for `users` and it may (as root with CAP_SYS_RESOURCE); the users that
// fit in what it is then.
inline size_t FitDescriptors(size_t users) {
    const size_t wanted = 2 * users + 1024;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < wanted) {
        size_t most = 1u << 20;
        std::ifstream("/proc/sys/fs/nr_open") >> most;
        const rlimit raised{std::min<rlim_t>(wanted, most), std::min<rlim_t>(wanted, most)};
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
        else
            std::printf("cannot raise the hard descriptor limit of %zu to %zu (%s)\n", size_t(limit.rlim_max), wanted,
                        std::strerror(errno));
    }
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // The server keeps 64 for itself, 256 for web and 64 for probe
    // connections, and takes half the rest for sessions, half for searches
    // (server_limits.cpp); two sessions here are the bench's own.
    const size_t d = limit.rlim_cur;
    const size_t fit = d > 1024 ? (d - 64 - 256 - 64) / 2 - 8 : 0;
    if (fit < users) std::printf("descriptor limit %zu: %zu users fit in the server, not %zu\n", d, fit, users);
    return std::min(fit, users);
}

// Starts the server (`program`, sondrel-indexd) on `address` with these
// further options, its output in `log`; returns once its session port
// takes connections.
inline pid_t StartIndexServer(const char* program, const char* address, std::vector<std::string> options,
                              const std::string& log) {
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<std::string> args = {program, "--address", address};
    args.insert(args.end(), options.begin(), options.end());
    const pid_t server = Spawn(args, -1, logFd);
    ::close(logFd);
    for (int i = 0; i < 500; ++i) {
        if (IndexWireClient(address, 1500).connected()) break;
        ::usleep(20000);
    }
    return server;
}
