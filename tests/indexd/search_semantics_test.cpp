// What a SEARCH line finds among the files of the users online.

#include <gtest/gtest.h>

#include <set>

#include "indexd/catalogue/catalogue.h"
#include "indexd/index/search_query.h"
#include "wire_client.h"

namespace {

SharedFile File(const std::string& artist, const std::string& song, const std::string& album,
                const std::string& quality, const std::string& size, const std::string& file) {
    return *ParsePostLine(PostLine("ftp.example", "x", {artist, song, album, "2001", quality, size, "", file, "/m/"}));
}

// jonas and petras online, with a few files; ona has logged out.
void Fill(Catalogue& c) {
    c.logIn("jonas");
    c.post("jonas",
           {File("Queen", "Bohemian Rhapsody", "A Night at the Opera", "128", "5000000", "queen-bohemian.mp3"),
            File("Antis", "Zuvedra", "", "96", "900000", "antis_zuvedra.mp3"),
            File("ABBA", "Waterloo", "Waterloo", "192", "2097151", "abba.mp3")},
           true);
    c.logIn("petras");
    c.post("petras",
           {File("queen", "Radio Ga Ga", "The Works", "128", "3145728", "radio.mp3"),
            File("Foje", "Laikas", "Kitoks pasaulis", "320", "7000000", "2 foje laikas.mp3")},
           true);
    c.logIn("ona");
    c.post("ona", {File("Queen", "Innuendo", "Innuendo", "128", "1000", "innuendo.mp3")}, true);
    c.logOut("ona");
}

std::string Search(const std::string& fields) {
    return "230 SEARCH|" + fields + "|";
}

std::set<std::string> Found(const Catalogue& c, const std::string& line) {
    std::set<std::string> files;
    const std::optional<SearchQuery> q = SearchQuery::Parse(line);
    EXPECT_TRUE(q) << line;
    if (q)
        for (const Catalogue::Hit& hit : c.search(*q)) files.insert(*hit.user + "/" + hit.file.file);
    return files;
}

struct Case {
    std::string fields;  // text|artist|song|album|quality|size|count|user|own
    std::set<std::string> found;
};

TEST(SearchSemantics, EachFieldNarrowsTheFilesOfTheUsersOnline) {
    Catalogue c;
    Fill(c);
    const std::set<std::string> everything = {"jonas/queen-bohemian.mp3", "jonas/antis_zuvedra.mp3", "jonas/abba.mp3",
                                              "petras/radio.mp3", "petras/2 foje laikas.mp3"};
    const std::vector<Case> cases = {
        // NONE everywhere: every file of everybody online but the asker (ona is gone).
        {"NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|nobody", everything},
        // The asker's own files are never listed.
        {"NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|jonas", {"petras/radio.mp3", "petras/2 foje laikas.mp3"}},
        // Text: case-insensitive, in artist, song, album or file name; every word must appear.
        {"QUEEN|NONE|NONE|NONE|NONE|NONE|50|NONE|x", {"jonas/queen-bohemian.mp3", "petras/radio.mp3"}},
        {"opera|NONE|NONE|NONE|NONE|NONE|50|NONE|x", {"jonas/queen-bohemian.mp3"}},
        {"zuvedra|NONE|NONE|NONE|NONE|NONE|50|NONE|x", {"jonas/antis_zuvedra.mp3"}},
        {"radio ga|NONE|NONE|NONE|NONE|NONE|50|NONE|x", {"petras/radio.mp3"}},
        {"radio opera|NONE|NONE|NONE|NONE|NONE|50|NONE|x", {}},
        {"   |NONE|NONE|NONE|NONE|NONE|50|NONE|x", everything},
        // Letters: the first character of artist, song or album, either case.
        {"NONE|Q|NONE|NONE|NONE|NONE|50|NONE|x", {"jonas/queen-bohemian.mp3", "petras/radio.mp3"}},
        {"NONE|NONE|W|NONE|NONE|NONE|50|NONE|x", {"jonas/abba.mp3"}},
        {"NONE|NONE|NONE|T|NONE|NONE|50|NONE|x", {"petras/radio.mp3"}},
        {"NONE|NONE|NONE|K|NONE|NONE|50|NONE|x", {"petras/2 foje laikas.mp3"}},
        {"NONE|2|NONE|NONE|NONE|NONE|50|NONE|x", {}},  // no artist begins with a digit (a file name does)
        // Quality: bit rate at most N.
        {"NONE|NONE|NONE|NONE|96|NONE|50|NONE|x", {"jonas/antis_zuvedra.mp3"}},
        {"NONE|NONE|NONE|NONE|128|NONE|50|NONE|x",
         {"jonas/queen-bohemian.mp3", "jonas/antis_zuvedra.mp3", "petras/radio.mp3"}},
        // Size: below k MB of 1048576 bytes.
        {"NONE|NONE|NONE|NONE|NONE|1|50|NONE|x", {"jonas/antis_zuvedra.mp3"}},
        {"NONE|NONE|NONE|NONE|NONE|2|50|NONE|x", {"jonas/antis_zuvedra.mp3", "jonas/abba.mp3"}},
        {"NONE|NONE|NONE|NONE|NONE|3|50|NONE|x", {"jonas/antis_zuvedra.mp3", "jonas/abba.mp3"}},
        // User: only that user's files; a user offline has none.
        {"NONE|NONE|NONE|NONE|NONE|NONE|200|petras|x", {"petras/radio.mp3", "petras/2 foje laikas.mp3"}},
        {"NONE|NONE|NONE|NONE|NONE|NONE|200|ona|x", {}},
        // Everything together.
        {"queen|Q|NONE|NONE|128|4|50|NONE|jonas", {"petras/radio.mp3"}},
    };
    for (const Case& k : cases) EXPECT_EQ(Found(c, Search(k.fields)), k.found) << k.fields;
}

// People type without the marks of their letters: a word finds the files
// whatever marks and letter case either side has, in UTF-8 or in the Baltic
// code page, in every field the text looks at and in the first letters.
TEST(SearchSemantics, MarksAndLetterCaseCountOnNeitherSide) {
    Catalogue c;
    c.logIn("jonas");
    c.post("jonas",
           {File("Žemė", "Labas rytas", "", "128", "1000", "zeme.mp3"),
            File("Antis", "Zuvedra", "Ąžuolai", "128", "1000", "Dainų šventė.mp3"),
            File("Mötley Crüe", "Kickstart", "", "128", "1000", "crue.mp3")},
           true);
    c.logIn("petras");
    c.post("petras",
           {File("\xDE"
                 "em\xEB",
                 "Vakaras", "", "128", "1000", "vakaras.mp3"),  // Žemė, Windows-1257
            File("ZEME", "Rytas", "", "128", "1000", "rytas.mp3"),
            File("Zemaitija", "Dainos", "", "128", "1000", "z.mp3")},
           true);
    const std::set<std::string> zeme = {"jonas/zeme.mp3", "petras/vakaras.mp3", "petras/rytas.mp3"};
    const std::vector<Case> cases = {
        {"zeme|NONE|NONE|NONE|NONE|NONE|50|NONE|x", zeme},
        {"žemė|NONE|NONE|NONE|NONE|NONE|50|NONE|x", zeme},
        {"ŽEME|NONE|NONE|NONE|NONE|NONE|50|NONE|x", zeme},
        {"ZEMĖ|NONE|NONE|NONE|NONE|NONE|50|NONE|x", zeme},
        {"\xDE"
         "EM\xCB|NONE|NONE|NONE|NONE|NONE|50|NONE|x",
         zeme},  // ŽEMĖ typed in Windows-1257
        {"žuvėdra|NONE|NONE|NONE|NONE|NONE|50|NONE|x", {"jonas/Dainų šventė.mp3"}},
        {"azuol|NONE|NONE|NONE|NONE|NONE|50|NONE|x", {"jonas/Dainų šventė.mp3"}},
        {"dainu svente|NONE|NONE|NONE|NONE|NONE|50|NONE|x", {"jonas/Dainų šventė.mp3"}},
        {"motley crue|NONE|NONE|NONE|NONE|NONE|50|NONE|x", {"jonas/crue.mp3"}},
        {"zem|NONE|NONE|NONE|NONE|NONE|50|NONE|x",
         {"jonas/zeme.mp3", "petras/vakaras.mp3", "petras/rytas.mp3", "petras/z.mp3"}},
        {"žemės|NONE|NONE|NONE|NONE|NONE|50|NONE|x", {}},
        // The first letters: Z finds Ž, Ž finds Z.
        {"NONE|Z|NONE|NONE|NONE|NONE|50|NONE|x",
         {"jonas/zeme.mp3", "petras/vakaras.mp3", "petras/rytas.mp3", "petras/z.mp3"}},
        {"NONE|Ž|NONE|NONE|NONE|NONE|50|NONE|x",
         {"jonas/zeme.mp3", "petras/vakaras.mp3", "petras/rytas.mp3", "petras/z.mp3"}},
        {"NONE|M|NONE|NONE|NONE|NONE|50|NONE|x", {"jonas/crue.mp3"}},
        {"NONE|NONE|NONE|A|NONE|NONE|50|NONE|x", {"jonas/Dainų šventė.mp3"}},
    };
    for (const Case& k : cases) EXPECT_EQ(Found(c, Search(k.fields)), k.found) << k.fields;
}

TEST(SearchSemantics, NeverMoreThanAskedAndInArtistOrder) {
    Catalogue c;
    Fill(c);
    for (size_t count : {0u, 1u, 2u, 4u}) {
        const auto q = SearchQuery::Parse(Search("NONE|NONE|NONE|NONE|NONE|NONE|" + std::to_string(count) + "|NONE|x"));
        EXPECT_EQ(c.search(*q).size(), count);
    }
    const auto q = SearchQuery::Parse(Search("NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|x"));
    std::vector<std::string> order;
    for (const auto& hit : c.search(*q)) order.push_back(hit.file.song);
    EXPECT_EQ(order, (std::vector<std::string>{"Waterloo", "Zuvedra", "Laikas", "Bohemian Rhapsody", "Radio Ga Ga"}));
    // A count past the most results is cut there.
    EXPECT_EQ(SearchQuery::Parse(Search("NONE|NONE|NONE|NONE|NONE|NONE|100000|NONE|x"))->count,
              SearchQuery::kMaxResults);
}

// Results come as people read an alphabetical list: by artist, then song,
// Š after every S and Ž after every Z, letter case and code page aside.
TEST(SearchSemantics, ResultsComeInTheOrderOfTheAlphabet) {
    Catalogue c;
    c.logIn("jonas");
    c.post(
        "jonas",
        {File("Žemė", "Vakaras", "", "128", "1000", "1.mp3"), File("Zuikis", "Daina", "", "128", "1000", "2.mp3"),
         File("Šalna", "Ryte", "", "128", "1000", "3.mp3"), File("Saulė", "Rytas", "", "128", "1000", "4.mp3"),
         File("ŽEMĖ", "Šokis", "", "128", "1000", "5.mp3"), File("Žemė", "Sala", "", "128", "1000", "6.mp3"),
         File("\xDE"
              "em\xEB",
              "Rytas", "", "128", "1000", "7.mp3"),  // Žemė, Windows-1257
         File("Čiurlionis", "Jūra", "", "128", "1000", "8.mp3"), File("Cukrus", "Zirgas", "", "128", "1000", "9.mp3"),
         File("Zeme", "Zvaigzde", "", "128", "1000", "10.mp3")},
        true);
    const auto q = SearchQuery::Parse(Search("NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|x"));
    std::vector<std::string> order;
    for (const auto& hit : c.search(*q)) order.push_back(hit.file.file);
    // Cukrus, Čiurlionis, Saulė, Šalna, Zeme, Zuikis, then Žemė's songs:
    // Rytas, Sala, Šokis, Vakaras.
    EXPECT_EQ(order, (std::vector<std::string>{"9.mp3", "8.mp3", "4.mp3", "3.mp3", "10.mp3", "2.mp3", "7.mp3", "6.mp3",
                                               "5.mp3", "1.mp3"}));
}

TEST(SearchSemantics, ATextWithABarStillReadsTheFieldsAfterIt) {
    const auto q = SearchQuery::Parse("230 SEARCH|ac|dc|A|NONE|NONE|NONE|NONE|10|NONE|me|");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->words, (std::vector<std::string>{"ac", "dc"}));
    EXPECT_EQ(q->artistLetter, U'a');
    EXPECT_EQ(q->count, 10u);
    EXPECT_EQ(q->own, "me");
    EXPECT_FALSE(SearchQuery::Parse("230 SEARCH|NONE|NONE|NONE|"));
    EXPECT_FALSE(SearchQuery::Parse("230 FIND|NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|me|"));
}

TEST(SearchSemantics, TheFirstBatchReplacesTheListAndLaterOnesAddOrRenew) {
    Catalogue c;
    c.logIn("jonas");
    c.post("jonas", {File("A", "One", "", "128", "1", "one.mp3"), File("B", "Two", "", "128", "2", "two.mp3")}, true);
    c.post("jonas",
           {File("C", "Three", "", "128", "3", "three.mp3"), File("B2", "Two again", "", "128", "2", "two.mp3")},
           false);
    EXPECT_EQ(c.fileCount(), 3u);
    EXPECT_EQ(c.find("jonas", "two.mp3")->artist, "B2");
    c.post("jonas", {File("D", "Four", "", "128", "4", "four.mp3")}, true);
    EXPECT_EQ(c.fileCount(), 1u);
    EXPECT_FALSE(c.find("jonas", "one.mp3"));
    // Nothing is kept for a user who is not online.
    EXPECT_EQ(c.post("petras", {File("E", "Five", "", "128", "5", "five.mp3")}, true), 0u);
    c.logOut("jonas");
    EXPECT_EQ(c.fileCount(), 0u);
}

}  // namespace
