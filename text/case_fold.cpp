#include "text/case_fold.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "text/code_page.h"

namespace {

bool IsAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The first character of well-formed UTF-8.
char32_t FirstOfUtf8(std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) return b;
    const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t c = b & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    return c;
}

}  // namespace

std::string FoldCase(std::string_view bytes) {
    // Nearly every tag is ASCII; its folding is the lower case of A to Z.
    if (IsAscii(bytes)) {
        std::string folded(bytes);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
    const std::string text = AsUtf8(bytes);
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    std::string folded;
    unicode.toUTF8String(folded);
    return folded;
}

char32_t FoldedFirstChar(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const char32_t first = IsUtf8(bytes) ? FirstOfUtf8(bytes) : Windows1257Char(static_cast<unsigned char>(bytes[0]));
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(first), U_FOLD_CASE_DEFAULT));
}
