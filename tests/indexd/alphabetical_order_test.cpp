// Texts in the order a Lithuanian reader expects of an alphabetical list.

#include "text/alphabetical_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(AlphabeticalOrder, LettersWithMarksComeWhereTheAlphabetPutsThem) {
    // As they must come: Č after every C, Š after every S, Ž after every Z;
    // Ą, Ę, Ė, Į, Ų, Ū beside their letters, a text with the mark after the
    // same text without it; letter case and the code page count for nothing.
    const std::vector<std::string> ordered = {
        "Antis",
        "Ąžuolynas",
        "Bix",
        "Cukrus",
        "Čiurlionis",
        "Egle",
        "Eglė",
        "Ėglis",
        "Ir",
        "Yra",  // Y is I's in Lithuanian lists
        "Iz",
        "Sala",
        "Saulė",
        "SVAJONĖ",
        "Šalna",
        "šokis",
        "Tas",
        "Zeme",
        "zuikis",
        "Žeme",
        "Žemė",
        "\xDE"
        "uv\xEB"
        "dra",  // Žuvėdra, Windows-1257
    };
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const std::string& text : ordered) keyed.emplace_back(AlphabeticalKey(text), text);
    std::reverse(keyed.begin(), keyed.end());
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> sorted;
    for (const auto& [key, text] : keyed) sorted.push_back(text);
    EXPECT_EQ(sorted, ordered);
}

TEST(AlphabeticalOrder, TextsAlikeButForLetterCaseOrCodePageHaveOneKey) {
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"Žemė", "ŽEMĖ", true},
        {"Žemė", "žemė", true},
        {"Žemė",
         "\xDE"
         "em\xEB",
         true},  // Windows-1257
        {"Queen", "QUEEN", true},
        {"", "", true},
        {"Žemė", "Žeme", false},
        {"Žemė", "Zemė", false},
        {"Queen", "Queen ", false},
        {"", " ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlphabeticalKey(c.a) == AlphabeticalKey(c.b), c.same) << c.a << " / " << c.b;
        for (const std::string& text : {c.a, c.b}) {
            const std::string key = AlphabeticalKey(text);
            EXPECT_FALSE(key.empty()) << text;
            EXPECT_EQ(key.find('\0'), std::string::npos) << text;
        }
    }
}

TEST(AlphabeticalOrder, ATextAsATitleIsUtf8WithACapitalBeginningEachWordAndKeepsItsKey) {
    struct Case {
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"ŽALVARINIS VAKARAS", "Žalvarinis Vakaras"},
        {"žalvarinis vakaras", "Žalvarinis Vakaras"},
        {"Žalvarinis Vakaras", "Žalvarinis Vakaras"},
        {"\xDE"
         "ALVARINIS VAKARAS",
         "Žalvarinis Vakaras"},  // Windows-1257
        {"the rolling stones", "The Rolling Stones"},
        {"AC/DC  live", "Ac/dc  Live"},
        {"ąžuolas", "Ąžuolas"},
        {"", ""},
    };
    std::string title;
    for (const Case& c : cases) {
        AsTitleInto(c.text, title);
        EXPECT_EQ(title, c.title) << c.text;
        EXPECT_EQ(AlphabeticalKey(title), AlphabeticalKey(c.text)) << c.text;
    }
}

}  // namespace
