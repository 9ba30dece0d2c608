#include "indexd/core/wire_text.h"

std::vector<std::string> SplitKeepingEmpty(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string Join(const std::vector<std::string>& parts, size_t from, size_t to, std::string_view separator) {
    std::string joined;
    for (size_t i = from; i < to && i < parts.size(); ++i) {
        if (i > from) joined += separator;
        joined += parts[i];
    }
    return joined;
}

char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string FoldAscii(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = FoldAscii(c);
    return folded;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::string FromPlaceholder(std::string_view value) {
    return EqualsNoCase(value, "NULL") ? std::string() : std::string(value);
}

std::string ToPlaceholder(std::string_view value) {
    return value.empty() ? std::string("NULL") : std::string(value);
}

std::optional<uint64_t> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

std::string WithoutSeparators(std::string_view value, std::string_view separators) {
    std::string clean(value);
    for (char& c : clean)
        if (c == '\r' || c == '\n' || c == '\0' || separators.find(c) != std::string_view::npos) c = ' ';
    return clean;
}

bool ContainsAny(std::string_view text, std::string_view bytes) {
    return text.find_first_of(bytes) != std::string_view::npos;
}

bool HasControlBytes(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}
