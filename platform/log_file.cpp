#include "platform/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int OpenForAppend(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

}  // namespace

bool AppendToLogFile(const std::string& path, const char* bytes, size_t length, off_t limit) {
    int fd = OpenForAppend(path);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size >= limit) {
        ::close(fd);
        std::rename(path.c_str(), (path + ".1").c_str());
        fd = OpenForAppend(path);
        if (fd < 0) return false;
    }
    bool ok = true;
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            ok = false;
            break;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    ::close(fd);
    return ok;
}

bool AppendToLogFile(const std::string& path, const std::string& text, off_t limit) {
    return AppendToLogFile(path, text.data(), text.size(), limit);
}
