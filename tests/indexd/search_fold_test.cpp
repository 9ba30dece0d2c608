// Letter case and marks ignored for every language, on text in UTF-8 or in
// the Baltic code page alike.

#include "text/search_fold.h"

#include <gtest/gtest.h>

#include "text/code_page.h"

namespace {

struct FoldCase {
    std::string bytes, folded;
};

const FoldCase kFolds[] = {
    {"Queen", "queen"},
    // Lithuanian, as typed with and without its letters, in either code page.
    {"Žemė", "zeme"},
    {"ŽEMĖ", "zeme"},
    {"žemė", "zeme"},
    {"zeme", "zeme"},
    {"\xDE"
     "em\xEB",
     "zeme"},  // Žemė, Windows-1257
    {"ĄČĘĖĮŠŲŪŽ ąčęėįšųūž", "aceeisuuz aceeisuuz"},
    {"\xC0\xE0 \xD0\xF0 \xDB\xFB", "aa ss uu"},  // ĄąŠšŪū, Windows-1257
    {"Z\xCC\x8C"
     "eme\xCC\x87",
     "zeme"},  // already decomposed: Z, combining caron, eme, combining dot above
    // Other languages' marks.
    {"Élégie", "elegie"},
    {"Mötley Crüe", "motley crue"},
    {"Niño", "nino"},
    {"Dvořák", "dvorak"},
    {"Ångström", "angstrom"},
    {"ΣΟΦΊΑ", "σοφια"},            // Greek tonos
    {"Ёлка", "елка"},              // Cyrillic diaeresis
    {"Tiếng Việt", "tieng viet"},  // two marks on one letter, three-byte letters
    {"İstanbul", "istanbul"},      // capital I with a dot: i and a dot, which goes
    // Letters that are not a letter and a mark stay, case folded.
    {"Łódź", "łodz"},
    {"Straße", "strasse"},
    {"Ærø", "ærø"},
    // Not UTF-8 as a whole: all of it Windows-1257.
    {"\xC5\xBD"
     "alias \xE8",
     "a\xC2\xBD"
     "alias c"},  // Å½alias č
    {"", ""},
    {"\xCC\x81", ""},  // a mark alone
};

TEST(SearchFold, OneTextWhateverItsCaseItsMarksAndItsCodePage) {
    for (const FoldCase& c : kFolds) EXPECT_EQ(FoldForSearch(c.bytes), c.folded) << c.bytes;
}

// Long texts fold a run of ASCII at a time: every ASCII byte, the letters'
// neighbours among them, folds as it does alone, wherever a longer letter
// falls between the runs.
TEST(SearchFold, LongTextsFoldEveryAsciiByteAsItFoldsAlone) {
    std::string ascii, asciiFolded;
    for (int b = 1; b < 0x80; ++b) {
        ascii += static_cast<char>(b);
        asciiFolded += static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    }
    for (size_t at = 0; at <= ascii.size(); at += 7) {
        const std::string text = ascii.substr(0, at) + "Ž" + ascii.substr(at) + "ė" + ascii;
        const std::string folded = asciiFolded.substr(0, at) + "z" + asciiFolded.substr(at) + "e" + asciiFolded;
        EXPECT_EQ(FoldForSearch(text), folded) << at;
        EXPECT_EQ(FoldForSearch(text.substr(at)), folded.substr(at)) << at;
    }
}

TEST(SearchFold, TheFirstCharacterIsThatOfTheFoldedText) {
    const struct {
        std::string bytes;
        char32_t first;
    } cases[] = {
        {"Žalvarinis", U'z'},
        {"\xDE"
         "alvarinis",
         U'z'},  // Windows-1257
        {"Queen", U'q'},
        {"7 dienos", U'7'},
        {"Éire", U'e'},
        {"\xCC\x81"
         "abc",
         U'a'},  // a mark before the first letter
        {"ß", U's'},
        {"Łódź", U'ł'},
        {"ΣΟΦΙΑ", U'σ'},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FoldedFirstChar(c.bytes), c.first) << c.bytes;
    for (const FoldCase& c : kFolds) {
        const std::string folded = FoldForSearch(c.bytes);
        const char32_t first = FoldedFirstChar(c.bytes);
        if (folded.empty()) {
            EXPECT_EQ(first, 0u) << c.bytes;
        } else {
            std::string asUtf8;
            AppendUtf8(asUtf8, first);
            EXPECT_EQ(folded.substr(0, asUtf8.size()), asUtf8) << c.bytes;
        }
    }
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
