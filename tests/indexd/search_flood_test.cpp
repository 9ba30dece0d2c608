// Searches from many addresses at once: the sessions of everybody else are
// answered meanwhile, and so is a search from an address that does not flood.

#include "server_fixture.h"
#include "support/wait.h"

namespace {

std::string Query(const std::string& text, const std::string& own, const std::string& count = "200") {
    return "230 SEARCH|" + text + "|NONE|NONE|NONE|NONE|NONE|" + count + "|NONE|" + own + "|";
}

class SearchFlood : public IndexServerTest {};

TEST_F(SearchFlood, ManyFloodingAddressesHoldUpNeitherSessionsNorAQuietSearcher) {
    start();
    // Mallory shares two thousand files of a few common words.
    auto mallory = loggedIn("mallory");
    for (int batch = 0; batch < 40; ++batch) {
        std::vector<std::string> lines;
        for (int i = 0; i < 50; ++i) {
            const std::string n = std::to_string(batch * 50 + i);
            lines.push_back(PostLine("", "mallory",
                                     {"Alpha Beta " + n, "Gamma Delta " + n, "Epsilon", "1999", "128", "4000000", "",
                                      "alpha" + n + ".mp3", "/m/"}));
        }
        ASSERT_EQ(post(*mallory, lines), "DATA OK");
    }
    auto ona = loggedIn("ona");
    ASSERT_EQ(post(*ona, {PostLine("", "ona",
                                   {"Queen", "Innuendo", "", "1991", "128", "4000000", "", "innuendo.mp3", "/o/"})}),
              "DATA OK");
    // Ten addresses, four connections each, every one with 25 searches on
    // its way at once.
    constexpr int kAddresses = 10, kConnections = 4, kSearches = 25;
    std::vector<std::unique_ptr<WireClient>> flood;
    for (int a = 0; a < kAddresses; ++a)
        for (int c = 0; c < kConnections; ++c) {
            flood.push_back(std::make_unique<WireClient>(address, 1600, TestLoopbackAddress(20 + a)));
            std::string lines;
            for (int s = 0; s < kSearches; ++s)
                lines += Query("alpha gamma epsilon " + std::to_string(s % 10), "x") + "\n";
            flood.back()->send(lines);
        }
    // Jonas, from an address of his own, keeps his session and searches.
    const std::string own = TestLoopbackAddress(2);
    WireClient jonas(address, 1500, own);
    ASSERT_EQ(jonas.logIn("jonas", "pw").value_or("(none)"), "USER OK");
    WireClient jonasSearch(address, 1600, own);
    jonas.sendLine("230 HELLO");
    EXPECT_EQ(jonas.readBlock().value_or("(none)").substr(0, 7), "Sondrel");
    jonasSearch.sendLine(Query("innuendo", "jonas", "50"));
    const auto found = jonasSearch.readBlock();
    ASSERT_TRUE(found);
    EXPECT_NE(found->find("|ona|Queen|Innuendo|"), std::string::npos) << *found;
    // And every flooding search is answered in the end, in full.
    for (size_t i = 0; i < flood.size(); ++i)
        for (int n = 0; n < kSearches; ++n) {
            const auto block = flood[i]->readBlock(60000);
            ASSERT_TRUE(block) << i << " " << n;
            EXPECT_EQ(std::count(block->begin(), block->end(), '\n'), 200);
        }
}

}  // namespace
