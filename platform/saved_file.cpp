#include "platform/saved_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

SavedFile::SavedFile(std::string path, mode_t mode) : path_(std::move(path)), temporary_(path_ + ".new"), mode_(mode) {}

SavedFile::~SavedFile() {
    if (!committed_) discard();
}

bool SavedFile::fail(const char* what) {
    if (!failed_) error_ = std::string("cannot ") + what + " " + path_ + ": " + std::strerror(errno);
    failed_ = true;
    return false;
}

bool SavedFile::open() {
    if (fd_ >= 0) return true;
    // Never through a link someone put in the new file's place.
    ::unlink(temporary_.c_str());
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_);
    if (fd_ < 0) return fail("create");
    created_ = true;
    ::fchmod(fd_, mode_);  // the umask may have taken bits the file needs to keep a secret
    return true;
}

bool SavedFile::write(const char* data, size_t size) {
    if (failed_ || !open()) return false;
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return fail("write");
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SavedFile::commit() {
    if (failed_ || !open()) {
        discard();
        return false;
    }
    if (::fsync(fd_) != 0) {
        fail("write");
        discard();
        return false;
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        fail("write");
        discard();
        return false;
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        fail("replace");
        discard();
        return false;
    }
    committed_ = true;
    // The rename itself is on the disk once the folder is.
    const size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SavedFile::discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (created_ && !committed_) ::unlink(temporary_.c_str());
    created_ = false;
}

bool SavedFile::Save(const std::string& path, const std::string& content, std::string& error, mode_t mode) {
    SavedFile file(path, mode);
    const bool ok = file.write(content) && file.commit();
    error = file.error();
    return ok;
}
