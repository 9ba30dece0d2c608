#include "protocol/str_args.h"

#include <bitset>

StrArgs::StrArgs(std::string_view text, std::string_view separators)
    : copy_(text.substr(0, text.find('\0'))) {  // the text ends at a NUL, as a C string would
    std::bitset<256> isSeparator;
    for (unsigned char c : separators) isSeparator.set(c);
    const size_t n = copy_.size();
    size_t pos = 0;
    while (count < kMaxFields) {
        while (pos < n && isSeparator.test(static_cast<unsigned char>(copy_[pos]))) ++pos;
        if (pos >= n) break;
        const size_t start = pos;
        while (pos < n && !isSeparator.test(static_cast<unsigned char>(copy_[pos]))) ++pos;
        if (pos < n) copy_[pos++] = '\0';
        starts_.push_back(start);
        ++count;
    }
}
