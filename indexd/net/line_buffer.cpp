#include "indexd/net/line_buffer.h"

void LineBuffer::append(std::string_view bytes) {
    if (overflowed_) return;
    if (start_ > 0 && start_ == data_.size()) {
        data_.clear();
        start_ = scanned_ = 0;
    }
    data_.append(bytes);
}

std::optional<std::string> LineBuffer::next() {
    if (overflowed_) return std::nullopt;
    const size_t end = data_.find('\n', scanned_);
    if (end == std::string::npos) {
        scanned_ = data_.size();
        if (data_.size() - start_ > maxLine_) overflowed_ = true;
        // Keep the buffer from creeping: move the unfinished line to the front.
        if (start_ > 0 && start_ > data_.size() / 2) {
            data_.erase(0, start_);
            scanned_ -= start_;
            start_ = 0;
        }
        return std::nullopt;
    }
    if (end - start_ > maxLine_) {
        overflowed_ = true;
        return std::nullopt;
    }
    size_t lineEnd = end;
    if (lineEnd > start_ && data_[lineEnd - 1] == '\r') --lineEnd;
    std::string line = data_.substr(start_, lineEnd - start_);
    start_ = scanned_ = end + 1;
    return line;
}
