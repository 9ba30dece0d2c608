// Letter case ignored for every language, on text in UTF-8 or in the
// Baltic code page alike.

#include "text/case_fold.h"

#include <gtest/gtest.h>

#include "text/code_page.h"

namespace {

TEST(CaseFold, OneTextWhateverItsCaseAndItsCodePage) {
    const struct {
        std::string bytes, folded;
    } cases[] = {
        {"Queen", "queen"},
        {"\xC5\xBD"
         "alvarinis",
         "\xC5\xBE"
         "alvarinis"},  // Žalvarinis, UTF-8
        {"\xDE"
         "alvarinis",
         "\xC5\xBE"
         "alvarinis"},  // Žalvarinis, Windows-1257
        {"\xC5\xBD"
         "ALVARINIS",
         "\xC5\xBE"
         "alvarinis"},                                                                         // ŽALVARINIS
        {"\xC0\xE0 \xD0\xF0 \xDB\xFB", "\xC4\x85\xC4\x85 \xC5\xA1\xC5\xA1 \xC5\xAB\xC5\xAB"},  // ĄąŠšŪū
        {"Stra\xC3\x9F"
         "e",
         "strasse"},                                                                               // ß folds to ss
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},  // ΣΟΦΙΑ
        {"\xC5\xBD"
         "alias \xE8",
         "\xC3\xA5\xC2\xBD"
         "alias \xC4\x8D"},  // not UTF-8 as a whole: all Windows-1257
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FoldCase(c.bytes), c.folded) << c.bytes;
}

// Long texts fold a run of ASCII at a time: every ASCII byte, the letters'
// neighbours among them, folds as it does alone, wherever a longer letter
// falls between the runs.
TEST(CaseFold, LongTextsFoldEveryAsciiByteAsItFoldsAlone) {
    std::string ascii, asciiFolded;
    for (int b = 1; b < 0x80; ++b) {
        ascii += static_cast<char>(b);
        asciiFolded += static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    }
    for (size_t at = 0; at <= ascii.size(); at += 7) {
        const std::string text = ascii.substr(0, at) + "\xC5\xBD" + ascii.substr(at) + ascii;
        const std::string folded = asciiFolded.substr(0, at) + "\xC5\xBE" + asciiFolded.substr(at) + asciiFolded;
        EXPECT_EQ(FoldCase(text), folded) << at;
        EXPECT_EQ(FoldCase(text.substr(at)), folded.substr(at)) << at;
    }
}

TEST(CaseFold, TheFirstCharacterIsFoldedOnItsOwn) {
    EXPECT_EQ(FoldedFirstChar("\xC5\xBD"
                              "alvarinis"),
              U'\u017E');
    EXPECT_EQ(FoldedFirstChar("\xDE"
                              "alvarinis"),
              U'\u017E');
    EXPECT_EQ(FoldedFirstChar("Queen"), U'q');
    EXPECT_EQ(FoldedFirstChar("7 dienos"), U'7');
    EXPECT_EQ(FoldedFirstChar(""), 0u);
}

TEST(CodePage, ValidUtf8StaysAndAnythingElseIsTheBalticCodePage) {
    EXPECT_TRUE(IsUtf8("plain"));
    EXPECT_TRUE(IsUtf8("\xC5\xBD\xE2\x82\xAC\xF0\x9F\x8E\xB5"));  // Ž € and a note beyond the first plane
    for (const char* bad : {"\xDE", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC5", "\x80"})
        EXPECT_FALSE(IsUtf8(bad)) << bad;
    EXPECT_EQ(AsUtf8("\xDE"
                     "alias \xE8"
                     "ia"),
              "\xC5\xBD"
              "alias \xC4\x8D"
              "ia");
    EXPECT_EQ(AsUtf8("\xC5\xBD"
                     "alias"),
              "\xC5\xBD"
              "alias");
    EXPECT_EQ(Windows1257Char(0x80), U'\u20AC');
    EXPECT_EQ(Windows1257Char(0x81), U'\u0081');  // undefined in the code page: kept distinct
}

}  // namespace
