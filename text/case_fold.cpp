#include "text/case_fold.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "text/code_page.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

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
// of ICU once, so that such text folds in one pass without a round trip
// through UTF-16. A folding is at most three characters of two bytes.
class ShortCharFolds {
public:
    ShortCharFolds() {
        for (UChar32 c = 0; c < kCount; ++c) {
            icu::UnicodeString one(c);
            one.foldCase(U_FOLD_CASE_DEFAULT);
            std::string utf8;
            one.toUTF8String(utf8);
            folds_[c].length = static_cast<unsigned char>(utf8.copy(folds_[c].bytes, sizeof folds_[c].bytes));
        }
    }
    // False when the text has a character of three or four bytes, or is not
    // UTF-8 (`out` is then of no use).
    bool fold(std::string_view utf8, std::string& out) const {
        out.resize(utf8.size() * 3);
        char* to = out.data();
        const auto* from = reinterpret_cast<const unsigned char*>(utf8.data());
        const auto* end = from + utf8.size();
        while (from < end) {
#ifdef __SSE2__
            // Sixteen ASCII bytes at a time (most names are mostly ASCII);
            // short of that, the ASCII ones before the first longer letter.
            if (end - from >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
                if (const auto longer = static_cast<unsigned>(_mm_movemask_epi8(bytes))) {
                    for (auto ascii = __builtin_ctz(longer); ascii > 0; --ascii) *to++ = LowerAscii(*from++);
                } else {
                    // 'A'..'Z' are the bytes below 'A' + 26 once 'A' is moved to the bottom of the signed range.
                    const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>('A' + 128)));
                    const __m128i upper = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + 26)));
                    const __m128i folded = _mm_or_si128(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), folded);
                    from += 16;
                    to += 16;
                    continue;
                }
            }
#endif
            const unsigned char b = *from;
            if (b < 0x80) {
                *to++ = LowerAscii(b);
                ++from;
                continue;
            }
            if (b < 0xC2 || b > 0xDF || from + 1 == end || (from[1] & 0xC0) != 0x80) return false;
            const Fold& f = folds_[(b & 0x1F) << 6 | (from[1] & 0x3F)];
            for (unsigned char k = 0; k < f.length; ++k) *to++ = f.bytes[k];
            from += 2;
        }
        out.resize(static_cast<size_t>(to - out.data()));
        return true;
    }

private:
    static char LowerAscii(unsigned char b) {
        return static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    }
    static constexpr UChar32 kCount = 0x800;
    struct Fold {
        char bytes[7];
        unsigned char length;
    };
    Fold folds_[kCount];
};

}  // namespace

std::string FoldCase(std::string_view bytes) {
    std::string folded;
    FoldCaseInto(bytes, folded);
    folded.shrink_to_fit();  // folding writes into room for the longest case; a kept text keeps only its own
    return folded;
}

void FoldCaseInto(std::string_view bytes, std::string& out) {
    // Nearly every tag is ASCII or UTF-8 of one- and two-byte characters.
    static const ShortCharFolds shortFolds;
    if (shortFolds.fold(bytes, out)) return;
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
