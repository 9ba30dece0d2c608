#include "support/ftp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Reads the "PORT <n>" line the script prints once it listens.
int ReadPortLine(int fd, Clock::time_point deadline) {
    std::string line;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const int left =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (::poll(&p, 1, left > 0 ? left : 0) <= 0) continue;
        char c;
        const ssize_t got = ::read(fd, &c, 1);
        if (got <= 0) return 0;  // the script ended
        if (c == '\n') break;
        line += c;
    }
    int port = 0;
    return std::sscanf(line.c_str(), "PORT %d", &port) == 1 ? port : 0;
}

bool Accepts(const std::string& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

}  // namespace

std::string FtpServerScript() {
    return std::string(SONDREL_SOURCE_DIR) + "/tests/support/ftp_server.py";
}

FtpServer::FtpServer(const std::string& address, const std::string& root, int port) : address_(address) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string script = FtpServerScript(), portText = std::to_string(port);
    std::vector<std::string> args = {"/usr/bin/python3", script,   "--address", address,
                                     "--port",           portText, "--root",    root};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(out[0]);
        return;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    const int listening = ReadPortLine(out[0], deadline);
    ::close(out[0]);
    if (listening <= 0) {
        stop();
        return;
    }
    // It prints the line after listen(); one connection proves it.
    while (Clock::now() < deadline) {
        if (Accepts(address, listening)) {
            port_ = listening;
            return;
        }
        ::usleep(20000);
    }
    stop();
}

FtpServer::~FtpServer() {
    stop();
}

void FtpServer::stop() {
    port_ = 0;
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        ::usleep(10000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
