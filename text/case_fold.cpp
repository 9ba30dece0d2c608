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

// The folding of every character of one or two bytes in UTF-8 (U+0000 to
// U+07FF: the Latin, Greek and Cyrillic letters of nearly every tag), asked
// of ICU once, so that such text folds without a round trip through UTF-16.
class ShortCharFolds {
public:
    ShortCharFolds() {
        for (UChar32 c = 0; c < kCount; ++c) {
            icu::UnicodeString one(c);
            one.foldCase(U_FOLD_CASE_DEFAULT);
            one.toUTF8String(folds_[c]);
        }
    }
    // False when the text has a character of three or four bytes.
    bool fold(std::string_view utf8, std::string& out) const {
        out.clear();
        out.reserve(utf8.size());
        for (size_t i = 0; i < utf8.size();) {
            const auto b = static_cast<unsigned char>(utf8[i]);
            if (b < 0x80) {
                out += b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b);
                ++i;
            } else if (b < 0xE0) {
                out += folds_[(b & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)];
                i += 2;
            } else {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr UChar32 kCount = 0x800;
    std::string folds_[kCount];
};

}  // namespace

std::string FoldCase(std::string_view bytes) {
    std::string folded;
    FoldCaseInto(bytes, folded);
    return folded;
}

void FoldCaseInto(std::string_view bytes, std::string& out) {
    // Nearly every tag is ASCII; its folding is the lower case of A to Z.
    if (IsAscii(bytes)) {
        out.assign(bytes);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return;
    }
    static const ShortCharFolds shortFolds;
    std::string decoded;
    const bool utf8 = IsUtf8(bytes);
    if (!utf8) decoded = AsUtf8(bytes);
    const std::string_view text = utf8 ? bytes : std::string_view(decoded);
    if (shortFolds.fold(text, out)) return;
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    out.clear();
    unicode.toUTF8String(out);
}

char32_t FoldedFirstChar(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const char32_t first = IsUtf8(bytes) ? FirstOfUtf8(bytes) : Windows1257Char(static_cast<unsigned char>(bytes[0]));
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(first), U_FOLD_CASE_DEFAULT));
}
