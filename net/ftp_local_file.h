#pragma once
// The local side of one FTP transfer: the file a download writes to or an
// upload reads from, opened at the byte where the transfer resumes.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

class TFtpLocalFile {
public:
    TFtpLocalFile() = default;
    TFtpLocalFile(const TFtpLocalFile&) = delete;
    TFtpLocalFile& operator=(const TFtpLocalFile&) = delete;
    ~TFtpLocalFile() { Close(); }

    // The length of the regular file at `path`, or 0 when there is none.
    static int64_t SizeOf(const std::string& path);

    // A download target: created empty when `resumeAt` is 0, else the file
    // that is there, positioned at `resumeAt`.
    bool OpenForGet(const std::string& path, int64_t resumeAt);
    // An upload source: a regular file only, not through a link (a pipe put
    // in its place would block for good, a link may lead anywhere),
    // positioned at `resumeAt`.
    bool OpenForPut(const std::string& path, int64_t resumeAt);

    // Writes `length` bytes; returns how many are on disk. `error` is 0, or
    // the errno of the write that failed.
    size_t Write(const char* data, size_t length, int& error);
    // Reads at most `size` bytes: the count, 0 at the end, -1 with `error` set.
    ssize_t Read(char* into, size_t size, int& error);

    bool IsOpen() const { return fd_ >= 0; }
    void Close();

private:
    bool SeekOrClose(int64_t offset);

    int fd_ = -1;
};

// "Unable to write local file, error #27 (File too large)".
std::string LocalFileError(const char* what, int error);
