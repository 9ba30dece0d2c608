#include "headless/control_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>

#include "headless/terminal_text.h"

namespace {

// Longer than the longest answer the node waits for (a search, 60 s).
constexpr int kAnswerLimitMs = 90000;

int Fail(const std::string& why, int status) {
    std::fprintf(stderr, "sondrel: %s\n", why.c_str());
    return status;
}

}  // namespace

int SendControlCommand(const std::string& path, const std::vector<std::string>& words) {
    std::setlocale(LC_CTYPE, "");
    std::signal(SIGPIPE, SIG_IGN);
    std::string command;
    for (const std::string& w : words) command += (command.empty() ? "" : " ") + w;
    if (command.find_first_of("\r\n") != std::string::npos) return Fail("a command is one line", 2);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return Fail("the socket path is too long: " + path, 2);
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return Fail("no node answers at " + path + ": " + std::strerror(errno), 69);

    command += "\n";
    for (size_t done = 0; done < command.size();) {
        const ssize_t n = ::send(fd, command.data() + done, command.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return Fail("the node at " + path + " took no command: " + std::strerror(errno), 69);
        done += static_cast<size_t>(n);
    }

    bool failed = false;
    std::string pending;
    for (;;) {
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (line == ".") {
                ::close(fd);
                return failed ? 1 : 0;
            }
            const bool error = line.rfind("! ", 0) == 0;
            failed |= error;
            WriteTerminalLine(error ? stderr : stdout, line.size() >= 2 ? line.substr(2) : line);
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kAnswerLimitMs) <= 0) return Fail("no answer from the node in time", 69);
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return Fail("the node closed the connection before its answer ended", 69);
        pending.append(buf, static_cast<size_t>(n));
    }
}
