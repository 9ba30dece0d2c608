#pragma once
// Reads of one open file through a small window of its bytes, so that the
// header of a tag, its frames and the audio after it cost a few reads and
// whatever lies between them (pictures, say) is never read.

#include <cstdint>
#include <string>
#include <string_view>

class FileWindow {
public:
    // `fd` stays the caller's; `size` is the file's length.
    FileWindow(int fd, std::int64_t size) : fd_(fd), size_(size) {}

    std::int64_t size() const { return size_; }
    // The bytes from `offset` on, `length` of them or fewer where the file
    // ends (or a read fails). Valid until the next call.
    std::string_view At(std::int64_t offset, std::size_t length);
    // How many bytes the reads took from the file so far.
    std::int64_t bytesRead() const { return bytesRead_; }

private:
    int fd_;
    std::int64_t size_;
    std::string buffer_;
    std::int64_t bufferStart_ = 0;
    std::int64_t bytesRead_ = 0;
};
