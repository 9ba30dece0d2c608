// A search line costs what its distinct words cost, however it is written.

#include <gtest/gtest.h>

#include <algorithm>

#include "indexd/catalogue/catalogue.h"
#include "indexd/index/search_query.h"
#include "wire_client.h"

namespace {

std::string Line(const std::string& text) {
    return "230 SEARCH|" + text + "|NONE|NONE|NONE|NONE|NONE|50|NONE|x|";
}

struct WordsCase {
    const char* what;
    std::string text;
    std::string same;  // a text the server reads as the same words
};

TEST(SearchBounds, RepeatedAndContainedWordsAreMatchedOnceAndTheTextIsCapped) {
    std::string repeated;
    for (int i = 0; i < 2700; ++i) repeated += "AZ ";
    const std::string longWord(500, 'q');
    const std::vector<WordsCase> cases = {
        {"one word thousands of times", repeated, "az"},
        {"the same word in other letter case", "Queen QUEEN queen", "queen"},
        {"a word inside another", "que queen ueen", "queen"},
        {"words that only overlap stay", "abc bcd", "abc bcd"},
        {"only the first distinct words count", "a1 a2 a3 a4 a5 a6 a7 a8 a9 a10", "a1 a2 a3 a4 a5 a6 a7 a8"},
        {"a long word is cut", longWord, std::string(SearchQuery::kMaxWordLength, 'q')},
        {"a long word is cut where a letter starts", std::string(63, 'q') + "\xc5\x82" + "x",
         std::string(63, 'q')},  // ł
    };
    for (const WordsCase& k : cases) {
        const auto q = SearchQuery::Parse(Line(k.text)), same = SearchQuery::Parse(Line(k.same));
        ASSERT_TRUE(q && same) << k.what;
        EXPECT_EQ(q->words, same->words) << k.what;
        EXPECT_EQ(q->words.size(), size_t(std::count(k.same.begin(), k.same.end(), ' ') + 1)) << k.what;
    }
}

TEST(SearchBounds, TheBoundedQueryFindsWhatTheWholeTextWouldFind) {
    Catalogue c;
    c.logIn("jonas");
    c.post("jonas",
           {*ParsePostLine(PostLine("ftp", "jonas", {"Queen", "Innuendo", "", "", "128", "10", "", "inn.mp3", "/m/"})),
            *ParsePostLine(PostLine("ftp", "jonas", {"Queens", "Other", "", "", "128", "10", "", "o.mp3", "/m/"}))},
           true);
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "queen innu QUEEN ";
    const auto q = SearchQuery::Parse(Line(text));
    ASSERT_TRUE(q);
    const auto hits = c.search(*q);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].file.file, "inn.mp3");
}

}  // namespace
