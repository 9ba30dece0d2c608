#include "library/file_window.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// One read takes this much, which holds the text frames of a usual tag.
constexpr std::size_t kBlock = 8192;

}  // namespace

std::string_view FileWindow::At(std::int64_t offset, std::size_t length) {
    if (offset < 0 || offset >= size_) return {};
    length = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), size_ - offset));
    const std::int64_t bufferEnd = bufferStart_ + static_cast<std::int64_t>(buffer_.size());
    if (offset < bufferStart_ || offset + static_cast<std::int64_t>(length) > bufferEnd) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(std::max(length, kBlock)), size_ - offset));
        buffer_.resize(want);
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = ::pread(fd_, buffer_.data() + got, want - got, offset + static_cast<std::int64_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        buffer_.resize(got);
        bufferStart_ = offset;
        bytesRead_ += static_cast<std::int64_t>(got);
    }
    const std::size_t from = static_cast<std::size_t>(offset - bufferStart_);
    return std::string_view(buffer_).substr(from, std::min(length, buffer_.size() - from));
}
