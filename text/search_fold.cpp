#include "text/search_fold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "text/code_page.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The length of the well-formed UTF-8 character that begins with this byte.
size_t Utf8Length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

// The character at the start of well-formed UTF-8.
char32_t FirstOfUtf8(std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    const size_t length = Utf8Length(b);
    if (length == 1) return b;
    char32_t c = b & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    return c;
}

// The marks that sit on a letter without a room of their own: the accents,
// carons, ogoneks and dots that people leave out when they type.
bool IsDroppedMark(UChar32 c) {
    const auto type = static_cast<UCharCategory>(u_charType(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// Folds text that ICU holds, into `out` as UTF-8.
void FoldUnicode(icu::UnicodeString& text, std::string& out) {
    text.foldCase(U_FOLD_CASE_DEFAULT);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed;
    if (U_SUCCESS(status)) decomposed = decomposition->normalize(text, status);
    if (U_FAILURE(status)) decomposed = text;  // (no decomposition data: the case is folded all the same)
    out.clear();
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        if (!IsDroppedMark(c)) AppendUtf8(out, static_cast<char32_t>(c));
    }
}

// The folding of every character of one or two bytes in UTF-8 (U+0000 to
// U+07FF: the Latin, Greek and Cyrillic letters of nearly every tag, and the
// combining marks of decomposed text), asked of ICU once, so that such text
// folds in one pass without a round trip through UTF-16. ASCII folds by
// itself: only its letters change, and it has no marks to drop.
class ShortCharFolds {
public:
    ShortCharFolds() {
        std::string utf8;
        for (UChar32 c = 0; c < kCount; ++c) {
            icu::UnicodeString one(c);
            FoldUnicode(one, utf8);
            folds_[c].length = utf8.size() <= kMostBytes ? static_cast<unsigned char>(utf8.size()) : kLonger;
            if (folds_[c].length != kLonger) utf8.copy(folds_[c].bytes, sizeof folds_[c].bytes);
        }
    }
    // False when the text has a character of three or four bytes, or one
    // whose folding is longer than the table holds, or is not UTF-8 (`out`
    // is then of no use).
    bool fold(std::string_view utf8, std::string& out) const {
        out.resize(utf8.size() * 3);  // (kMostBytes for two)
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
            if (f.length == kLonger) return false;
            for (unsigned char k = 0; k < f.length; ++k) *to++ = f.bytes[k];
            from += 2;
        }
        out.resize(static_cast<size_t>(to - out.data()));
        return true;
    }
    // The folding of one character, if the table has it.
    bool foldOne(char32_t c, std::string& out) const {
        if (c >= static_cast<char32_t>(kCount) || folds_[c].length == kLonger) return false;
        out.assign(folds_[c].bytes, folds_[c].length);
        return true;
    }

private:
    static char LowerAscii(unsigned char b) {
        return static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    }
    static constexpr UChar32 kCount = 0x800;
    // A folding is at most three characters of two bytes, before the marks
    // go; one that were longer would be left to ICU (kLonger).
    static constexpr size_t kMostBytes = 6;
    static constexpr unsigned char kLonger = 0xFF;
    struct Fold {
        char bytes[7];
        unsigned char length;
    };
    Fold folds_[kCount];
};

const ShortCharFolds& ShortFolds() {
    static const ShortCharFolds folds;
    return folds;
}

}  // namespace

std::string FoldForSearch(std::string_view bytes) {
    std::string folded;
    FoldForSearchInto(bytes, folded);
    folded.shrink_to_fit();  // folding writes into room for the longest case; a kept text keeps only its own
    return folded;
}

void FoldForSearchInto(std::string_view bytes, std::string& out) {
    // Nearly every tag is ASCII or UTF-8 of one- and two-byte characters.
    static const ShortCharFolds& shortFolds = ShortFolds();  // (held here, it costs a nanosecond less a text)
    if (shortFolds.fold(bytes, out)) return;
    std::string decoded;
    const bool utf8 = IsUtf8(bytes);
    if (!utf8) decoded = AsUtf8(bytes);
    const std::string_view text = utf8 ? bytes : std::string_view(decoded);
    if (!utf8 && shortFolds.fold(text, out)) return;
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    FoldUnicode(unicode, out);
}

char32_t FoldedFirstChar(std::string_view bytes) {
    // The characters from the first on, each folded alone, until one leaves
    // something: a text may begin with a mark.
    const bool utf8 = IsUtf8(bytes);
    std::string folded;
    for (size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const char32_t c = utf8 ? FirstOfUtf8(bytes.substr(at)) : Windows1257Char(lead);
        at += utf8 ? Utf8Length(lead) : 1;
        if (!ShortFolds().foldOne(c, folded)) {
            icu::UnicodeString one(static_cast<UChar32>(c));
            FoldUnicode(one, folded);
        }
        if (!folded.empty()) return FirstOfUtf8(folded);
    }
    return 0;
}
