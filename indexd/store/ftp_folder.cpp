#include "indexd/store/ftp_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool RemoveFromFtpFolder(const std::string& root, const std::string& file, std::string& why) {
    if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos ||
        file.find('\0') != std::string::npos) {
        why = "not a bare file name";
        return false;
    }
    const int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        why = root + ": " + std::strerror(errno);
        return false;
    }
    const bool removed = ::unlinkat(dir, file.c_str(), 0) == 0;
    if (!removed) why = std::strerror(errno);
    ::close(dir);
    return removed;
}
