#include "support/scripted_tcp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Waits for the descriptor to become readable, checking `stop` now and then.
bool WaitReadable(int fd, const std::atomic<bool>& stop) {
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 20);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
    return false;
}

}  // namespace

std::string ScriptedConnection::readUntil(std::string_view terminator, size_t cap) {
    while (true) {
        if (const size_t at = pending_.find(terminator); at != std::string::npos) {
            std::string out = pending_.substr(0, at + terminator.size());
            pending_.erase(0, at + terminator.size());
            std::lock_guard lock(server_.mutex_);
            server_.received_.push_back(out);
            return out;
        }
        if (pending_.size() >= cap || !WaitReadable(fd_, server_.stop_)) break;
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        pending_.append(buffer, static_cast<size_t>(n));
    }
    std::string out;
    out.swap(pending_);
    std::lock_guard lock(server_.mutex_);
    server_.received_.push_back(out);
    return out;
}

bool ScriptedConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void ScriptedConnection::waitForRelease() {
    std::unique_lock lock(server_.mutex_);
    while (server_.releaseCount_ == 0 && !server_.stop_)
        server_.releases_.wait_for(lock, std::chrono::milliseconds(20));
    if (server_.releaseCount_ > 0) --server_.releaseCount_;
}

void ScriptedConnection::waitForPeerClose() {
    while (WaitReadable(fd_, server_.stop_)) {
        char buffer[4096];
        if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return;
    }
}

ScriptedTcpServer::ScriptedTcpServer(std::string address, int port, Script script)
    : address_(std::move(address)), script_(std::move(script)) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address_.c_str(), &sa.sin_addr);
    socklen_t len = sizeof sa;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ::close(fd);
        return;
    }
    port_ = ntohs(sa.sin_port);
    listenFd_ = fd;
    thread_ = std::thread([this] { run(); });
}

ScriptedTcpServer::~ScriptedTcpServer() {
    stop_ = true;
    releases_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

std::string ScriptedTcpServer::url(const std::string& path) const {
    return "http://" + address_ + ":" + std::to_string(port_) + path;
}

void ScriptedTcpServer::release() {
    std::lock_guard lock(mutex_);
    ++releaseCount_;
    releases_.notify_all();
}

std::vector<std::string> ScriptedTcpServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void ScriptedTcpServer::run() {
    while (WaitReadable(listenFd_, stop_)) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ScriptedConnection connection(*this, fd, accepted_++);
        if (script_) script_(connection);
        ::close(fd);
    }
}
