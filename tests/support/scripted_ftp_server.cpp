#include "support/scripted_ftp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kBoundMs = 20000;

int ListenOn(const std::string& address, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t size = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    port = ntohs(local.sin_port);
    return fd;
}

int AcceptWithin(int listener, int ms) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return -1;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t wrote = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return fd >= 0;
}

}  // namespace

ScriptedFtpSession::ScriptedFtpSession(int control, const std::string& address, std::vector<std::string>& commands,
                                       std::mutex& mutex)
    : control_(control), address_(address), commands_(commands), mutex_(mutex) {}

ScriptedFtpSession::~ScriptedFtpSession() {
    CloseData();
    if (dataListener_ >= 0) ::close(dataListener_);
    CloseControl();
}

void ScriptedFtpSession::Send(const std::string& bytes) {
    WriteAll(control_, bytes);
}

std::string ScriptedFtpSession::Next() {
    for (;;) {
        const size_t end = pending_.find("\r\n");
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 2);
            std::lock_guard<std::mutex> lock(mutex_);
            commands_.push_back(line);
            return line;
        }
        if (control_ < 0) return {};
        pollfd p{control_, POLLIN, 0};
        if (::poll(&p, 1, kBoundMs) <= 0) return {};
        char bytes[4096];
        const ssize_t got = ::recv(control_, bytes, sizeof bytes, 0);
        if (got <= 0) return {};
        pending_.append(bytes, static_cast<size_t>(got));
    }
}

std::string ScriptedFtpSession::Answer(const std::string& reply) {
    std::string command = Next();
    if (!command.empty()) Send(reply + "\r\n");
    return command;
}

void ScriptedFtpSession::Login() {
    Send("220 Scripted server ready\r\n");
    Answer("331 Password required");
    Answer("230 Logged in");
    Answer("200 Type set");
}

void ScriptedFtpSession::Passive(const std::string& addressNumbers) {
    dataListener_ = ListenOn(address_, dataPort_);
    std::string numbers = addressNumbers;
    if (numbers.empty()) {
        numbers = address_;
        for (char& c : numbers)
            if (c == '.') c = ',';
    }
    Answer("227 Entering Passive Mode (" + numbers + "," + std::to_string(dataPort_ / 256) + "," +
           std::to_string(dataPort_ % 256) + ")");
    AcceptData();
}

bool ScriptedFtpSession::AcceptData() {
    if (data_ < 0) data_ = AcceptWithin(dataListener_, kBoundMs);
    return data_ >= 0;
}

bool ScriptedFtpSession::SendData(const std::string& bytes) {
    return WriteAll(data_, bytes);
}

size_t ScriptedFtpSession::StreamData(const std::string& chunk, size_t limit) {
    size_t sent = 0;
    while (sent < limit && WriteAll(data_, chunk)) sent += chunk.size();
    return sent;
}

void ScriptedFtpSession::CloseData() {
    if (data_ >= 0) ::close(data_);
    data_ = -1;
}

void ScriptedFtpSession::CloseControl() {
    if (control_ >= 0) ::close(control_);
    control_ = -1;
}

void ScriptedFtpSession::WaitForClose() {
    while (control_ >= 0) {
        pollfd p{control_, POLLIN, 0};
        if (::poll(&p, 1, kBoundMs) <= 0) return;
        char bytes[4096];
        if (::recv(control_, bytes, sizeof bytes, 0) <= 0) return;
    }
}

ScriptedFtpServer::ScriptedFtpServer(const std::string& address, Script script, int port)
    : port_(port), address_(address) {
    listener_ = ListenOn(address, port_);
    thread_ = std::thread([this, script] {
        const int control = AcceptWithin(listener_, kBoundMs);
        if (control >= 0) {
            ScriptedFtpSession session(control, address_, commands_, mutex_);
            script(session);
        }
        finished_ = true;
    });
}

ScriptedFtpServer::~ScriptedFtpServer() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

std::vector<std::string> ScriptedFtpServer::commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}
