#include "library/frame_text.h"

#include "text/code_page.h"

namespace {

bool IsTwoByte(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16 || encoding == TextEncoding::Utf16BigEndian;
}

// UTF-16 code units up to a zero unit, as UTF-8. A byte-order mark sets the
// order; without one, little-endian, as Windows taggers write it.
std::string Utf16ToUtf8(std::string_view units, bool bigEndian) {
    std::string out;
    out.reserve(units.size());
    char32_t high = 0;
    for (size_t i = 0; i + 1 < units.size(); i += 2) {
        const unsigned char a = static_cast<unsigned char>(units[i]);
        const unsigned char b = static_cast<unsigned char>(units[i + 1]);
        const char16_t unit = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
        if (i == 0 && (unit == 0xFEFF || unit == 0xFFFE)) {
            if (unit == 0xFFFE) bigEndian = !bigEndian;
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (high) AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
            continue;
        }
        high = 0;  // a lone high surrogate is left out
        AppendUtf8(out, unit);
    }
    return out;
}

bool IsDroppedCodePoint(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0xFEFF;
}

// The next character of valid UTF-8 at `i`, and its length.
char32_t DecodeAt(std::string_view s, size_t i, size_t& length) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        length = 1;
        return c;
    }
    length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    char32_t value = c & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) value = value << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return value;
}

}  // namespace

TextValue TakeValue(TextEncoding encoding, std::string_view bytes) {
    TextValue value;
    size_t end = bytes.size();
    size_t next = bytes.size();
    if (IsTwoByte(encoding)) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            if (bytes[i] == 0 && bytes[i + 1] == 0) {
                end = i;
                next = i + 2;
                break;
            }
        }
        value.text = Utf16ToUtf8(bytes.substr(0, end), encoding == TextEncoding::Utf16BigEndian);
    } else {
        if (const size_t zero = bytes.find('\0'); zero != std::string_view::npos) {
            end = zero;
            next = zero + 1;
        }
        value.text.assign(bytes.substr(0, end));
    }
    value.rest = bytes.substr(next);
    return value;
}

std::string JoinedValues(TextEncoding encoding, std::string_view bytes) {
    std::string joined;
    while (!bytes.empty()) {
        TextValue value = TakeValue(encoding, bytes);
        const std::string clean = CleanFrameText(value.text);
        if (!clean.empty()) {
            if (!joined.empty()) joined += '/';
            joined += clean;
        }
        bytes = value.rest;
    }
    return CleanFrameText(joined);
}

std::string CleanFrameText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const bool unicode = IsUtf8(text);
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const char32_t c = unicode ? DecodeAt(text, i, length) : static_cast<unsigned char>(text[i]);
        if (c == '\t' || c == '\r' || c == '\n') {
            out += ' ';
        } else if (unicode ? !IsDroppedCodePoint(c) : (c >= 0x20 && c != 0x7F)) {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    out.erase(0, first);
    out.erase(out.find_last_not_of(' ') + 1);
    if (out.size() > kMaxFieldBytes) {
        size_t cut = kMaxFieldBytes;
        if (unicode) {
            while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        }
        out.resize(cut);
        out.erase(out.find_last_not_of(' ') + 1);
    }
    return out;
}
