// The indexed catalogue answers every search as the plain scan of every
// file does: the same files, in the same order, while users come and go and
// batches add, renew and replace files.

#include "indexd/index/file_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "indexd/catalogue/plain_catalogue.h"
#include "indexd/index/search_query.h"
#include "support/generated_catalogue.h"

namespace {

std::vector<std::string> Answer(const std::vector<SearchHit>& hits) {
    std::vector<std::string> lines;
    for (const SearchHit& h : hits) {
        const SharedFile& f = h.file;
        lines.push_back(*h.user + "|" + f.host + "|" + f.artist + "|" + f.song + "|" + f.album + "|" + f.year + "|" +
                        f.quality + "|" + f.size + "|" + f.comment + "|" + f.file);
    }
    return lines;
}

class Both {
public:
    Both(size_t compactAfter, FileIndex::SearchTuning tuning) : index(compactAfter, tuning) {}
    void logIn(const std::string& u) {
        index.logIn(u);
        plain.logIn(u);
    }
    void logOut(const std::string& u) {
        index.logOut(u);
        plain.logOut(u);
    }
    void post(const std::string& u, const std::vector<SharedFile>& files, bool replace) {
        EXPECT_EQ(index.post(u, files, replace), plain.post(u, files, replace));
        EXPECT_EQ(index.fileCount(), plain.fileCount());
    }
    FileIndex index;
    PlainCatalogue plain;
};

// The word as typed without its Lithuanian letters' marks.
std::string WithoutMarks(std::string word) {
    static const char* const kLetters[][2] = {{"ą", "a"}, {"č", "c"}, {"ę", "e"}, {"ė", "e"}, {"į", "i"}, {"š", "s"},
                                              {"ų", "u"}, {"ū", "u"}, {"ž", "z"}, {"Ą", "A"}, {"Č", "C"}, {"Ę", "E"},
                                              {"Ė", "E"}, {"Į", "I"}, {"Š", "S"}, {"Ų", "U"}, {"Ū", "U"}, {"Ž", "Z"}};
    for (const auto& [letter, plain] : kLetters)
        for (size_t at; (at = word.find(letter)) != std::string::npos;) word.replace(at, std::strlen(letter), plain);
    return word;
}

// A search such as people type: parts of words in any letter case, with or
// without the marks, in UTF-8 or the Baltic code page, short ones, missing
// ones, with the other conditions now and then.
std::string RandomSearch(GeneratedCatalogue& g, const std::vector<std::string>& users) {
    std::string text;
    const size_t words = g.pick(4);
    for (size_t i = 0; i < words; ++i) {
        std::string w = g.pick(3) == 0 ? g.rareWord() : g.word();
        const size_t cut = g.pick(6);
        if (cut == 1 && w.size() > 3) w = w.substr(1);                 // inside a longer word
        if (cut == 2 && w.size() > 2) w = w.substr(0, 1 + g.pick(2));  // one or two bytes
        if (cut == 3) w += "zq";                                       // nowhere
        if (cut == 4) {  // across an underscore in a name, perhaps one letter beside it
            if (g.pick(2)) w = w.substr(0, 1 + g.pick(3));
            w = g.pick(2) ? w + "_" : "_" + w;
        }
        if (cut == 5) w = w.substr(0, 1) + "_-_" + g.word().substr(0, 2);
        if (g.pick(3) == 0) w = WithoutMarks(w);
        if (g.pick(3) == 0)
            for (char& c : w)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (i) text += ' ';
        text += w;
    }
    if (g.pick(8) == 0) text = GeneratedCatalogue::ToWindows1257(text);
    if (text.empty()) text = g.pick(2) ? "NONE" : " ";
    auto letter = [&] {
        static const char* const kLetters[] = {"A", "k", "Z", "\xC5\xBD", "\xDE", "0", "l"};
        return g.pick(6) == 0 ? std::string(kLetters[g.pick(std::size(kLetters))]) : "NONE";
    };
    const std::string artist = letter(), song = letter(), album = letter();
    static const char* const kRates[] = {"NONE", "NONE", "NONE", "96", "128", "192", "386"};
    static const char* const kSizes[] = {"NONE", "NONE", "NONE", "1", "3", "10"};
    static const char* const kCounts[] = {"50", "50", "10", "200", "1", "0"};
    const std::string user = g.pick(8) == 0 ? users[g.pick(users.size())] : "NONE";
    const std::string own = users[g.pick(users.size())];
    return "230 SEARCH|" + text + "|" + artist + "|" + song + "|" + album + "|" + kRates[g.pick(std::size(kRates))] +
           "|" + kSizes[g.pick(std::size(kSizes))] + "|" + kCounts[g.pick(std::size(kCounts))] + "|" + user + "|" +
           own + "|";
}

// The number of searches that found something.
int ExpectSameAnswers(Both& both, GeneratedCatalogue& g, const std::vector<std::string>& users, int searches) {
    int found = 0;
    for (int i = 0; i < searches; ++i) {
        const std::string line = RandomSearch(g, users);
        const std::optional<SearchQuery> q = SearchQuery::Parse(line);
        EXPECT_TRUE(q) << line;
        if (!q) continue;
        const std::vector<std::string> answer = Answer(both.plain.search(*q));
        EXPECT_EQ(Answer(both.index.search(*q)), answer) << line;
        found += !answer.empty();
    }
    return found;
}

TEST(FileIndex, AnswersAsThePlainScanWhileUsersComeAndGo) {
    // Each way a search can take is tried on a small catalogue when the
    // sizes that choose between them are small too.
    const FileIndex::SearchTuning asBuilt, small{8, 64, 16, 40, 32, 2, 24, 4, 24, 3};
    const struct {
        size_t compactAfter;
        int users, searches;  // a larger catalogue gives words with many files
        FileIndex::SearchTuning tuning;
    } configs[] = {{size_t(1) << 16, 40, 1500, asBuilt},
                   {200, 40, 1500, asBuilt},
                   {size_t(1) << 16, 160, 400, asBuilt},
                   {300, 60, 1500, small},
                   {size_t(1) << 16, 160, 400, small}};
    for (const auto& config : configs) {
        GeneratedCatalogue g(7 + config.compactAfter + config.users, {3000, 300, 4000});
        Both both(config.compactAfter, config.tuning);
        std::vector<std::string> users;
        for (int u = 0; u < config.users; ++u) users.push_back("user" + std::to_string(u));
        users.push_back("nobody");  // never online
        for (int u = 0; u < config.users; ++u) {
            both.logIn(users[u]);
            both.post(users[u], g.files(20 + g.pick(300)), true);
        }
        // The searches are such that many find files and many find none.
        const int found = ExpectSameAnswers(both, g, users, config.searches);
        EXPECT_GT(found, config.searches / 5);
        EXPECT_LT(found, config.searches * 4 / 5);
        for (int round = 0; round < 30; ++round) {
            const std::string& u = users[g.pick(config.users)];
            switch (g.pick(4)) {
                case 0:  // leaves, perhaps for good
                    both.logOut(u);
                    if (g.pick(2)) break;
                    [[fallthrough]];
                case 1:  // logs in again: the first batch replaces the list
                    both.logIn(u);
                    both.post(u, g.files(g.pick(200)), true);
                    break;
                case 2:  // a rescan: renews some of its names with new values, adds others
                    both.post(u, g.files(50 + g.pick(100)), false);
                    break;
                default:
                    both.post(u, g.files(1 + g.pick(60)), false);
            }
            ExpectSameAnswers(both, g, users, config.searches / 15);
        }
    }
}

TEST(FileIndex, AWordSearchedOftenFindsWhatCameAndWentSinceItsLastSearch) {
    // Words of many files are kept with their files between searches (few
    // of them, so that they also give way to each other): the files, terms
    // and users that came since, and those that went, show in each answer.
    FileIndex::SearchTuning tuning;
    tuning.fewFiles = 16;
    tuning.fewToWalk = 32;
    tuning.hotFiles = 24;
    tuning.hotWords = 4;
    GeneratedCatalogue g(11, {400, 60, 800});
    Both both(250, tuning);
    std::vector<std::string> users, words;
    for (int u = 0; u < 30; ++u) users.push_back("user" + std::to_string(u));
    for (int i = 0; i < 12; ++i) words.push_back(g.word());
    words.push_back(words[0].substr(0, 3));
    for (const char* letterBesideUnderscore : {"e_", "_s", "a_"}) words.push_back(letterBesideUnderscore);
    for (int round = 0; round < 60; ++round) {
        const std::string& u = users[g.pick(users.size())];
        if (g.pick(5) == 0) {
            both.logOut(u);
        } else {
            both.logIn(u);
            both.post(u, g.files(20 + g.pick(120)), g.pick(3) == 0);
        }
        for (const std::string& word : words) {
            const std::string own = users[g.pick(users.size())];
            for (const std::string& text : {word, word + " " + words[g.pick(words.size())]}) {
                const auto q =
                    SearchQuery::Parse("230 SEARCH|" + text + "|NONE|NONE|NONE|NONE|NONE|200|NONE|" + own + "|");
                ASSERT_TRUE(q) << text;
                EXPECT_EQ(Answer(both.index.search(*q)), Answer(both.plain.search(*q))) << text;
            }
        }
    }
}

TEST(FileIndex, AWordIsFoundInsideLongerWordsAndAcrossFields) {
    FileIndex index;
    index.logIn("jonas");
    SharedFile f;
    f.host = "ftp";
    f.artist = "Mamontovas";
    f.song = "Tu Esi";
    f.album = "Geriausios dainos";
    f.file = "01-mamontovas_tu_esi.mp3";
    index.post("jonas", {f}, true);
    for (const char* text : {"ontov", "ESI", "riaus", "_tu_", "01-m", "i.mp3", "tu esi", "a", "si"}) {
        const auto q = SearchQuery::Parse(std::string("230 SEARCH|") + text + "|NONE|NONE|NONE|NONE|NONE|50|NONE|x|");
        EXPECT_EQ(index.search(*q).size(), 1u) << text;
    }
    for (const char* text : {"tu_esi.mp4", "dainosgeriausios", "mamontovasx"}) {
        const auto q = SearchQuery::Parse(std::string("230 SEARCH|") + text + "|NONE|NONE|NONE|NONE|NONE|50|NONE|x|");
        EXPECT_TRUE(index.search(*q).empty()) << text;
    }
}

}  // namespace

TEST(FileIndex, ALetterBesideAnUnderscoreFindsTheNamesThatCameSinceItsLastSearch) {
    // Underscores part a name's terms: "x_" is found through the terms that
    // end in "x", also those that are new since the word was last searched.
    FileIndex::SearchTuning tuning;
    tuning.probeSteps = 0;
    tuning.fewFiles = 0;
    tuning.fewToWalk = 0;
    tuning.hotFiles = 1;
    Both both(16, tuning);
    auto file = [](const std::string& name) {
        SharedFile f;
        f.host = "ftp.example";
        f.artist = f.song = "Song";
        f.file = name;
        return f;
    };
    std::vector<SharedFile> files = {file("Rex_One.mp3"), file("Max_Two.mp3"), file("x_y.mp3"), file("Lux.mp3")};
    for (int i = 0; i < 40; ++i) files.push_back(file("Other_" + std::to_string(i) + ".mp3"));
    both.logIn("owner");
    both.post("owner", files, true);
    const auto q = SearchQuery::Parse("230 SEARCH|X_|NONE|NONE|NONE|NONE|NONE|50|NONE|asker|");
    ASSERT_TRUE(q);
    for (const char* added : {"Onyx_Three.mp3", "Phlox_Four.mp3"}) {
        const std::vector<std::string> before = Answer(both.plain.search(*q));
        EXPECT_EQ(Answer(both.index.search(*q)), before);
        both.post("owner", {file(added)}, false);
        const std::vector<std::string> after = Answer(both.plain.search(*q));
        EXPECT_EQ(after.size(), before.size() + 1) << added;
        EXPECT_EQ(Answer(both.index.search(*q)), after) << added;
    }
    // Most terms left without files: the vocabulary is made anew, and keeps
    // which terms stood before an underscore.
    std::vector<SharedFile> leaving;
    for (int i = 0; i < 200; ++i) leaving.push_back(file("Gone" + std::to_string(i) + ".mp3"));
    both.logIn("leaver");
    both.post("leaver", leaving, true);
    both.logOut("leaver");
    EXPECT_EQ(Answer(both.index.search(*q)).size(), 5u);
    EXPECT_EQ(Answer(both.index.search(*q)), Answer(both.plain.search(*q)));
}

TEST(FileIndex, ATextThatStaysFindsNewFilesAfterTheVocabularyIsMadeAnew) {
    // The terms of a text are found once and kept with it; when most terms
    // are left without files and the vocabulary is made anew, the terms of
    // the texts that stay have new numbers, and a new file of such a text
    // must be listed under the new ones.
    Both both(16, {});
    auto file = [](const std::string& artist, const std::string& song, const std::string& name) {
        SharedFile f;
        f.host = "ftp.example";
        f.artist = artist;
        f.song = song;
        f.file = name;
        return f;
    };
    std::vector<SharedFile> leaving;
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        leaving.push_back(file("Gone" + n, "Away" + n, "left" + n + ".mp3"));
    }
    both.logIn("leaver");
    both.post("leaver", leaving, true);
    both.logIn("stays");
    both.post("stays", {file("Mamontovas", "Tu Esi", "01.mp3")}, true);
    both.logOut("leaver");
    both.logIn("newcomer");
    both.post("newcomer", {file("Mamontovas", "Tu Esi", "track.mp3")}, true);
    for (const char* text : {"mamontovas", "esi", "tu esi", "track", "gone1"}) {
        const auto q = SearchQuery::Parse(std::string("230 SEARCH|") + text + "|NONE|NONE|NONE|NONE|NONE|50|NONE|x|");
        ASSERT_TRUE(q);
        EXPECT_EQ(Answer(both.index.search(*q)), Answer(both.plain.search(*q))) << text;
    }
    const auto all = SearchQuery::Parse("230 SEARCH|mamontovas|NONE|NONE|NONE|NONE|NONE|50|NONE|x|");
    EXPECT_EQ(both.index.search(*all).size(), 2u);
}

TEST(FileIndex, ATitleHeldByTheSameTextInCapitalsLeavesNoTraceOnceBothAreGone) {
    // A text typed in capitals keeps its title held (they share a form in
    // the order) after the title's files went; when it goes too, so does
    // the title, and the texts that come next, which may have its number,
    // are found by their own words.
    Both both(size_t(1) << 16, {});
    auto file = [](const std::string& artist, const std::string& song, const std::string& album) {
        SharedFile f;
        f.host = "ftp.example";
        f.artist = artist;
        f.song = song;
        f.album = album;
        f.file = song + ".mp3";
        return f;
    };
    both.logIn("title");
    both.post("title", {file("Naktis Prie Jūros", "Žalia Daina", "Rinkinys")}, true);
    both.logIn("capitals");
    both.post("capitals", {file("NAKTIS PRIE JŪROS", "ŽALIA DAINA", "RINKINYS")}, true);
    both.logOut("title");
    both.logOut("capitals");
    both.logIn("newcomer");
    both.post("newcomer", {file("Vienas", "Du", "Trys"), file("Keturi", "Penki", "Šeši")}, true);
    for (const char* text : {"naktis", "žalia", "rinkinys", "vienas", "du", "trys", "keturi", "penki", "šeši"}) {
        const auto q = SearchQuery::Parse(std::string("230 SEARCH|") + text + "|NONE|NONE|NONE|NONE|NONE|50|NONE|x|");
        ASSERT_TRUE(q);
        EXPECT_EQ(Answer(both.index.search(*q)), Answer(both.plain.search(*q))) << text;
    }
}

TEST(FileIndex, AFolderOfFilesAlikeKeepsItsValuesThroughRenewalsAndLeaving) {
    // Files one after another share values (a folder: one artist, album,
    // year); a name listed again right after itself takes the new values,
    // and the values only the first listing held are gone. Every value must
    // stay counted for each file that holds it: one counted too few is
    // freed while in use and reads as a newcomer's text.
    Both both(1 << 16, {});
    auto file = [](const std::string& artist, const std::string& year, const std::string& name) {
        SharedFile f;
        f.host = "ftp.example";
        f.artist = artist;
        f.song = "Song of " + name;
        f.album = artist + " Live";
        f.year = year;
        f.file = name;
        return f;
    };
    both.logIn("folder");
    both.post("folder",
              {file("Solo", "1999", "a.mp3"), file("Solo", "1999", "b.mp3"), file("Lone", "2001", "c.mp3"),
               file("Lone Again", "2002", "c.mp3"), file("Lone Again", "2002", "d.mp3"), file("Solo", "1999", "e.mp3")},
              true);
    both.post("folder", {file("Solo", "1999", "b.mp3"), file("Solo", "1999", "f.mp3")}, false);
    both.logIn("other");
    both.post("other", {file("Lone", "2001", "z.mp3")}, true);
    both.logOut("other");
    // Newcomers' values take the places of those let go.
    both.logIn("newcomer");
    std::vector<SharedFile> newcomer;
    for (int i = 0; i < 40; ++i)
        newcomer.push_back(file("New" + std::to_string(i), std::to_string(1900 + i), "n.mp3" + std::to_string(i)));
    both.post("newcomer", newcomer, true);
    for (const char* text : {"NONE", "solo", "lone", "again", "live", "new1", "c.mp3"}) {
        const auto q = SearchQuery::Parse(std::string("230 SEARCH|") + text + "|NONE|NONE|NONE|NONE|NONE|200|NONE|x|");
        ASSERT_TRUE(q);
        EXPECT_EQ(Answer(both.index.search(*q)), Answer(both.plain.search(*q))) << text;
    }
    const std::optional<SharedFile> c = both.index.find("folder", "c.mp3");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->artist, "Lone Again");
    EXPECT_EQ(c->year, "2002");
    const auto lone = SearchQuery::Parse("230 SEARCH|lone|NONE|NONE|NONE|NONE|NONE|50|NONE|x|");
    EXPECT_EQ(both.index.search(*lone).size(), 2u);  // c and d: the first c's values and "other" are gone
}

TEST(FileIndex, TheValuesAFolderSharesStayWhileAnyOfItsFilesDoes) {
    // A folder's files share their host, year, bit rate and comment, kept
    // once for all of them: as its files go, the rest keep those values,
    // also when newcomers' values take the room of those let go.
    Both both(1 << 16, {});
    auto file = [](const std::string& year, const std::string& comment, int i) {
        SharedFile f;
        f.host = "ftp.example";
        f.artist = "Solo";
        f.song = "Song " + std::to_string(i);
        f.year = year;
        f.quality = "192";
        f.comment = comment;
        f.file = "track " + std::to_string(i) + ".mp3";
        return f;
    };
    std::vector<SharedFile> folder;
    for (int i = 0; i < 6; ++i) folder.push_back(file("1999", "ripped by Jonas", i));
    both.logIn("folder");
    both.post("folder", folder, true);
    both.post("folder", {file("2000", "renewed", 0), file("2000", "renewed", 1), file("2000", "renewed", 2)}, false);
    both.logIn("newcomer");
    std::vector<SharedFile> newcomer;
    for (int i = 0; i < 40; ++i) newcomer.push_back(file(std::to_string(1900 + i), "new " + std::to_string(i), i));
    both.post("newcomer", newcomer, true);
    for (const char* text : {"NONE", "song"}) {
        const auto q = SearchQuery::Parse(std::string("230 SEARCH|") + text + "|NONE|NONE|NONE|NONE|NONE|200|NONE|x|");
        ASSERT_TRUE(q);
        EXPECT_EQ(Answer(both.index.search(*q)), Answer(both.plain.search(*q))) << text;
    }
    EXPECT_EQ(both.index.find("folder", "track 4.mp3")->comment, "ripped by Jonas");
    EXPECT_EQ(both.index.find("folder", "track 1.mp3")->year, "2000");
}

TEST(FileIndex, ANameMadeOfItsTagsIsFoundAndOrderedAsAnyOther) {
    // "Artist - Song.mp3" is not kept but made of the texts; the search, the
    // order, finding by name, renewing and dropping see the same names.
    Both both(16, {});
    auto file = [](const std::string& artist, const std::string& song, const std::string& name) {
        SharedFile f;
        f.host = "ftp.example";
        f.artist = artist;
        f.song = song;
        f.album = "Albumas";
        f.file = name;
        return f;
    };
    const std::string cp1257Artist =
        "\xDE"
        "alvarinis";  // "Žalvarinis" in Windows-1257
    const std::vector<SharedFile> files = {
        file("Mamontovas", "Tu Esi", "Mamontovas - Tu Esi.mp3"),
        file("Mamontovas", "Tu Esi", "Mamontovas - Tu Esi.MP3"),
        file("MAMONTOVAS", "Tu Esi", "MAMONTOVAS - Tu Esi.mp3"),  // alike in the order but for the name
        file("Mamontovas", "Tu Esi", "Mamontovas -Tu Esi.mp3"),
        file("Mamontovas", "Tu Esi", "Mamontovas - Tu Esi.Mp3"),
        file("Žalvarinis", "Ąžuolas", "Žalvarinis - Ąžuolas.mp3"),
        file(cp1257Artist, "Ąžuolas", cp1257Artist + " - Ąžuolas.mp3"),  // the name folds as Windows-1257 all through
        file("", "Intro", " - Intro.mp3"),
        file("Foje", "Laiškanešys", "Laiskanesys.mp3"),
    };
    both.logIn("ripper");
    both.post("ripper", files, true);
    both.logIn("other");
    both.post("other", {file("Foje", "Laiškanešys", "Foje - Laiškanešys.mp3")}, true);
    // Words within the texts, in the pieces between them, across the seams,
    // and in a name that folds otherwise ("Ąž" read as Windows-1257 is "Ä„Å¾").
    const std::vector<std::string> texts = {
        "NONE",
        "-",
        "mp3",
        "p3",
        "3",
        ".mp3",
        ".",
        "esi.mp3",
        "i.m",
        "s - t",
        "-tu",
        "esi.mp",
        "azuolas",
        "zalvarinis",
        "is - a",
        "intro.mp3",
        "laiskanesys.mp3",
        "albumas",
        "x",
        "s.mp3 foje",
        "mamontovas tu",
        "a\xC2\xBEu",
    };
    auto expectSameAnswers = [&] {
        for (const std::string& text : texts) {
            const auto q = SearchQuery::Parse("230 SEARCH|" + text + "|NONE|NONE|NONE|NONE|NONE|50|NONE|x|");
            ASSERT_TRUE(q);
            EXPECT_EQ(Answer(both.index.search(*q)), Answer(both.plain.search(*q))) << text;
        }
    };
    expectSameAnswers();
    for (const SharedFile& f : files) {
        const std::optional<SharedFile> found = both.index.find("ripper", f.file);
        ASSERT_TRUE(found) << f.file;
        EXPECT_EQ(found->file, f.file);
        EXPECT_EQ(found->artist, f.artist);
    }
    EXPECT_FALSE(both.index.find("ripper", "mamontovas - tu esi.mp3"));
    EXPECT_FALSE(both.index.find("ripper", "Mamontovas - Tu Esi"));
    // A rescan renews a name with new values: the same name, found once.
    SharedFile renewed = files[0];
    renewed.album = "Kitas";
    both.post("ripper", {renewed}, false);
    EXPECT_EQ(both.index.fileCount(), files.size() + 1);
    EXPECT_EQ(both.index.find("ripper", files[0].file)->album, "Kitas");
    // Many kept names renewed: their room is packed, the names stay.
    std::vector<SharedFile> tracks;
    for (int i = 0; i < 400; ++i)
        tracks.push_back(file("Mamontovas", "Daina " + std::to_string(i), "track " + std::to_string(i) + ".mp3"));
    both.post("ripper", tracks, false);
    both.post("ripper", tracks, false);
    both.logOut("other");
    expectSameAnswers();
    EXPECT_EQ(both.index.find("ripper", "track 7.mp3")->song, "Daina 7");
    EXPECT_EQ(both.index.find("ripper", files[2].file)->artist, "MAMONTOVAS");
    // The newest go first when the memory is given back.
    const size_t dropped =
        both.index.dropNewest("ripper", [](const SharedFile& f) { return f.file.starts_with("track"); });
    EXPECT_EQ(dropped, tracks.size());
    EXPECT_FALSE(both.index.find("ripper", "track 7.mp3"));
    EXPECT_TRUE(both.index.find("ripper", files[5].file));
}

TEST(FileIndex, TextsThatBeginAlikeAreInTheScansOrder) {
    // The order is told by the first bytes of the folded texts where they
    // differ there, and by the whole texts where they do not: alike for
    // eight bytes, for sixteen, for one letter less or more, in any case.
    const std::vector<std::string> texts = {
        "The Rolling Stones", "The Rolling Stone",  "the rolling stones",  "The Rolling Stonesx", "The Rolling Stonez",
        "The Rollin",         "THE ROLLING STONES", "The Rolling Ston",    "The Rolling Stoń",    "The Rolling Stoną",
        "The Rollinh",        "Darbininkas",        "Darbininkai ir kiti", "Darbininkas Ž",       "Darbininkas ž",
        "Darbininkas z",      "Darbininkas",  // the same text twice
        "Rolling Az",         "Rolling Ba",         "Rolling Bz",
    };
    Both both(size_t(1) << 16, {});
    for (int u = 0; u < 3; ++u) {
        std::vector<SharedFile> files;
        for (size_t i = 0; i < texts.size(); ++i) {
            // Each user lists them in an order of its own, artist and song crossed.
            const std::string& artist = texts[(i * (u + 2)) % texts.size()];
            const std::string& song = texts[(i * 5 + u) % texts.size()];
            SharedFile f;
            f.host = "ftp.example";
            f.artist = artist;
            f.song = song;
            f.file = std::to_string(i) + ".mp3";
            files.push_back(f);
        }
        both.logIn("user" + std::to_string(u));
        both.post("user" + std::to_string(u), files, true);
    }
    const auto all = SearchQuery::Parse("230 SEARCH|NONE|NONE|NONE|NONE|NONE|NONE|200|NONE|x|");
    const auto some = SearchQuery::Parse("230 SEARCH|ston|NONE|NONE|NONE|NONE|NONE|200|NONE|x|");
    auto expectTheScansOrder = [&] {
        for (const auto& q : {all, some}) {
            ASSERT_TRUE(q);
            const std::vector<std::string> answer = Answer(both.plain.search(*q));
            EXPECT_GT(answer.size(), texts.size());
            EXPECT_EQ(Answer(both.index.search(*q)), answer);
        }
    };
    expectTheScansOrder();
    // Files typed in capitals stay while every other file of their texts
    // goes, and new texts come meanwhile.
    auto files = [&](const std::string& prefix, auto&& typed) {
        std::vector<SharedFile> list;
        for (size_t i = 0; i < texts.size(); ++i) {
            SharedFile f;
            f.host = "ftp.example";
            f.artist = typed(texts[i]);
            f.song = typed(texts[(i * 3 + 1) % texts.size()]);
            f.file = prefix + std::to_string(i) + ".mp3";
            list.push_back(f);
        }
        return list;
    };
    both.logIn("capitals");
    both.post("capitals",
              files("c",
                    [](std::string text) {
                        for (char& c : text)
                            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                        return text;
                    }),
              true);
    for (int u = 0; u < 3; ++u) both.logOut("user" + std::to_string(u));
    both.logIn("newcomer");
    both.post("newcomer", files("n", [](const std::string& text) { return text + " Ir Kiti"; }), true);
    expectTheScansOrder();
}
