#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/program_folder.h"

namespace {

TInstanceLock::Holder ReadHolder(int fd) {
    TInstanceLock::Holder holder;
    char text[64] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return holder;
    long pid = 0;
    char kind[16] = {};
    if (std::sscanf(text, "%ld %15s", &pid, kind) >= 1 && pid > 0) holder.pid = pid;
    holder.kind = std::strcmp(kind, "node") == 0 ? TInstanceLock::Kind::Node : TInstanceLock::Kind::Window;
    return holder;
}

}  // namespace

TInstanceLock::~TInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool TInstanceLock::acquire(const std::string& programFolder, Kind kind, Holder& holder, std::string& warning) {
    const std::string path = ProgramPath(programFolder, "Temp/sondrel.lock");
    // Close-on-exec: a player or file manager started later must not keep the folder held.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        warning =
            "cannot open " + path + ": " + std::strerror(errno) + "; another start in this folder is not kept out";
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EWOULDBLOCK) holder = ReadHolder(fd);
        ::close(fd);
        if (why != EWOULDBLOCK) {
            warning = "cannot lock " + path + ": " + std::strerror(why);
            return true;
        }
        return false;
    }
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%ld %s\n", static_cast<long>(::getpid()), KindName(kind));
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text, static_cast<size_t>(n), 0) != n)
        warning = "cannot write " + path + ": " + std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

bool AskWindowForward(long pid) {
    if (pid <= 0) return false;
    // Only a window takes the signal: to any other program (a number the
    // file names from before, taken since) it would be the end.
    char exe[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), exe, sizeof exe - 1);
    if (n <= 0) return false;
    exe[n] = '\0';
    const char* name = std::strrchr(exe, '/');
    if (std::strcmp(name ? name + 1 : exe, "sondrel-window") != 0) return false;
    return ::kill(static_cast<pid_t>(pid), SIGUSR1) == 0;
}
