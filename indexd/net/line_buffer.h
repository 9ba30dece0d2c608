#pragma once
// Cuts received bytes into lines at a line feed, dropping one carriage return
// before it. A line that grows past the cap without a line feed marks the
// buffer overflowed: the peer is not speaking this protocol.

#include <optional>
#include <string>
#include <string_view>

class LineBuffer {
public:
    explicit LineBuffer(size_t maxLine = 8192) : maxLine_(maxLine) {}

    void append(std::string_view bytes);
    // The next complete line, without its line end.
    std::optional<std::string> next();
    bool overflowed() const { return overflowed_; }
    // Bytes received and not yet taken as lines.
    size_t buffered() const { return data_.size() - start_; }

private:
    size_t maxLine_;
    std::string data_;
    size_t start_ = 0;
    size_t scanned_ = 0;  // no line feed before this offset
    bool overflowed_ = false;
};
