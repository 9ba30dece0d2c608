#include "transfers/transfer_names.h"

#include <algorithm>
#include <limits>

namespace {

std::string Replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

}  // namespace

std::string RemoteName(const std::string& fileName) {
    return Replaced(fileName, '"', '\'');
}

std::string LocalName(const std::string& fileName) {
    return Replaced(fileName, '"', '~');
}

bool IsSafeFileName(const std::string& fileName) {
    if (fileName.empty() || fileName == "." || fileName == "..") return false;
    return fileName.find_first_of(std::string("/\0\r\n", 4)) == std::string::npos;
}

std::optional<std::int64_t> ParseSize(const std::string& size) {
    if (size.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : size) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::string TransferRefusal(const std::string& fileName, const std::string& size) {
    if (!IsSafeFileName(fileName)) return "Transfer refused. Not a plain file name: " + fileName;
    if (!ParseSize(size)) return "Transfer refused. Size is not a decimal number: " + size;
    return {};
}
