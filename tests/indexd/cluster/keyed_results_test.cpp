// Results between front ends: a result survives the link line whole, a line
// that is not one is refused, and merged lists come in the one server's order.

#include "indexd/cluster/keyed_results.h"

#include <gtest/gtest.h>

namespace {

SearchHit Hit(const std::string& user, const std::string& artist, const std::string& song, const std::string& file) {
    static std::vector<std::unique_ptr<std::string>> users;
    users.push_back(std::make_unique<std::string>(user));
    SharedFile f;
    f.host = "ftp.example";
    f.artist = artist;
    f.song = song;
    f.year = "1999";
    f.file = file;
    return {users.back().get(), f};
}

TEST(KeyedResults, AResultCrossesTheLinkWhole) {
    const KeyedResult r = KeyedOf(Hit("jonas", "Žalvarinis", "Dainų šventė", "z.mp3"));
    EXPECT_EQ(r.line, "ftp.example|jonas|Žalvarinis|Dainų šventė|NULL|1999|NULL|NULL|NULL|z.mp3|");
    const std::optional<KeyedResult> back = ParseLinkLine(LinkLine(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->line, r.line);
    EXPECT_EQ(back->artist, r.artist);
    EXPECT_EQ(back->song, r.song);
    EXPECT_EQ(back->user, "jonas");
    EXPECT_EQ(back->file, "z.mp3");
}

TEST(KeyedResults, LinesThatAreNoResultAreRefused) {
    const std::string good = LinkLine(KeyedOf(Hit("jonas", "Queen", "Innuendo", "q.mp3")));
    for (const std::string& bad : {std::string(), std::string("|"), std::string("not a result line"),
                                   good.substr(0, good.size() - 1),                // its last field unended
                                   good + "extra|",                                // a field too many
                                   std::string("aa|bb|h|NULL|a|s|al|y|q|s|c|f|"),  // no owner
                                   std::string(5000, '|')}) {
        EXPECT_FALSE(ParseLinkLine(bad)) << bad.substr(0, 60);
    }
}

TEST(KeyedResults, MergedListsComeInResultOrderAndCount) {
    // Each list in its server's order; letter case does not order.
    std::vector<std::vector<KeyedResult>> lists = {
        {KeyedOf(Hit("jonas", "Antis", "Zuvedra", "a1.mp3")), KeyedOf(Hit("jonas", "Queen", "Innuendo", "q1.mp3"))},
        {KeyedOf(Hit("petras", "bix", "Zodis", "b1.mp3")), KeyedOf(Hit("petras", "queen", "Bicycle", "q2.mp3"))},
        {KeyedOf(Hit("ona", "Antis", "Zuvedra", "a2.mp3"))},
        {}};
    const std::vector<std::string> order = {"a1.mp3", "a2.mp3", "b1.mp3", "q2.mp3", "q1.mp3"};
    for (size_t count : {0u, 1u, 3u, 5u, 50u}) {
        const std::vector<KeyedResult> merged = MergeResults(lists, count);
        ASSERT_EQ(merged.size(), std::min<size_t>(count, order.size()));
        for (size_t i = 0; i < merged.size(); ++i) EXPECT_EQ(merged[i].file, order[i]) << count;
    }
    EXPECT_EQ(ResultText(MergeResults(lists, 1)),
              "ftp.example|jonas|Antis|Zuvedra|NULL|1999|NULL|NULL|NULL|a1.mp3|\r\n");
}

}  // namespace
