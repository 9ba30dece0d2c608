#include "net/ftp_local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

int64_t TFtpLocalFile::SizeOf(const std::string& path) {
    struct stat info {};
    return (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ? info.st_size : 0;
}

bool TFtpLocalFile::OpenForGet(const std::string& path, int64_t resumeAt) {
    Close();
    fd_ = resumeAt > 0 ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC)
                       : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return resumeAt > 0 ? SeekOrClose(resumeAt) : IsOpen();
}

bool TFtpLocalFile::OpenForPut(const std::string& path, int64_t resumeAt) {
    Close();
    fd_ = OpenRegularFile(path);
    return SeekOrClose(resumeAt);
}

bool TFtpLocalFile::SeekOrClose(int64_t offset) {
    if (fd_ >= 0 && ::lseek(fd_, offset, SEEK_SET) != offset) Close();
    return IsOpen();
}

size_t TFtpLocalFile::Write(const char* data, size_t length, int& error) {
    size_t done = 0;
    error = 0;
    while (done < length) {
        const ssize_t wrote = ::write(fd_, data + done, length - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            error = wrote == 0 ? EIO : errno;
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    return done;
}

ssize_t TFtpLocalFile::Read(char* into, size_t size, int& error) {
    error = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, into, size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        return got;
    }
}

void TFtpLocalFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string LocalFileError(const char* what, int error) {
    return std::string("Unable to ") + what + " local file, error #" + std::to_string(error) + " (" +
           std::strerror(error) + ")";
}
