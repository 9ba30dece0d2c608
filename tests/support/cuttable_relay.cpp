#include "support/cuttable_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

CuttableRelay::CuttableRelay(const std::string& address, int port, const std::string& target) : target_(target) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listener_, 64) != 0) {
        ::close(listener_);
        listener_ = -1;
        return;
    }
    thread_ = std::thread([this] { run(); });
}

CuttableRelay::~CuttableRelay() {
    stopping_ = true;
    if (wake_[1] >= 0) [[maybe_unused]]
        ssize_t n = ::write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (auto& [a, b] : pairs_) {
        ::close(a);
        ::close(b);
    }
    if (listener_ >= 0) ::close(listener_);
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void CuttableRelay::cut() {
    cut_ = true;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], "x", 1);
    // Once the relay's thread has closed them, nothing goes through.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (pairs_.empty()) return;
        }
        std::this_thread::yield();
    }
}

void CuttableRelay::restore() {
    cut_ = false;
}

void CuttableRelay::run() {
    char buffer[65536];
    while (!stopping_) {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& [a, b] : pairs_) {
                fds.push_back({a, POLLIN, 0});
                fds.push_back({b, POLLIN, 0});
            }
        }
        ::poll(fds.data(), fds.size(), 100);
        if (fds[0].revents) {
            while (::read(wake_[0], buffer, sizeof buffer) > 0) {
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (cut_) {
            for (auto& [a, b] : pairs_) {
                ::close(a);
                ::close(b);
            }
            pairs_.clear();
        }
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0 && cut_) {
                ::close(client);
            } else if (client >= 0) {
                const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un un{};
                un.sun_family = AF_UNIX;
                std::strncpy(un.sun_path, target_.c_str(), sizeof un.sun_path - 1);
                if (::connect(server, reinterpret_cast<sockaddr*>(&un), sizeof un) != 0) {
                    ::close(server);
                    ::close(client);
                } else {
                    pairs_.emplace_back(client, server);
                }
            }
        }
        if (cut_) continue;
        // Bytes both ways; a side that ends ends the pair. (The list of
        // descriptors polled is the list before any accept above.)
        for (size_t i = 2; i + 1 < fds.size(); i += 2) {
            const int a = fds[i].fd, b = fds[i + 1].fd;
            bool done = false;
            for (int k = 0; k < 2 && !done; ++k) {
                const pollfd& p = fds[i + k];
                if (!p.revents) continue;
                const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
                if (n <= 0) {
                    done = true;
                    break;
                }
                const int to = k == 0 ? b : a;
                for (ssize_t sent = 0; sent < n;) {
                    const ssize_t w = ::write(to, buffer + sent, static_cast<size_t>(n - sent));
                    if (w <= 0) {
                        done = true;
                        break;
                    }
                    sent += w;
                }
            }
            if (done) {
                ::close(a);
                ::close(b);
                for (auto it = pairs_.begin(); it != pairs_.end(); ++it)
                    if (it->first == a) {
                        pairs_.erase(it);
                        break;
                    }
            }
        }
    }
}
