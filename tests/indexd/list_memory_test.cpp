// The shared-list memory filled by a few: a newcomer's files are taken all
// the same, from those holding the most, and an answer never says a batch
// was taken when it was not.

#include "indexd/limits/list_budget.h"
#include "server_fixture.h"
#include "support/wait.h"

namespace {

class ListMemory : public IndexServerTest {
protected:
    // A file of about 2 KB in memory, found by the word `tag`.
    static std::string File(const std::string& user, const std::string& tag, int n) {
        const std::string pad(300, 'p');
        return PostLine("", user,
                        {tag + " " + pad + std::to_string(n), "song " + pad, "album " + pad, "1999", "128", "4000000",
                         "", tag + std::to_string(n) + ".mp3", "/m/"});
    }
    // Batches of 400 files of `user`, from n on, until `count` are sent or
    // one is not taken; the answers.
    std::vector<std::string> share(WireClient& c, const std::string& user, int count) {
        std::vector<std::string> answers;
        for (int from = 0; from < count; from += 400) {
            std::vector<std::string> lines;
            for (int n = from; n < std::min(count, from + 400); ++n) lines.push_back(File(user, user, n));
            answers.push_back(post(c, lines));
            if (answers.back() != "DATA OK") break;
        }
        return answers;
    }
    std::string find(const std::string& text, const std::string& user = "NONE") {
        auto q = search();
        return ask(*q, "230 SEARCH|" + text + "|NONE|NONE|NONE|NONE|NONE|200|" + user + "|x|");
    }
};

TEST_F(ListMemory, ANewcomerGetsItsShareFromThoseHoldingTheMost) {
    // 8 MiB in all: 6 for the lists.
    start([](ServerConfig& c) { c.memoryMiB = 8; });
    auto big = std::make_unique<WireClient>(address, 1500, TestLoopbackAddress(10));
    ASSERT_EQ(big->logIn("big", "pw").value_or("(none)"), "USER OK");
    auto mid = std::make_unique<WireClient>(address, 1500, TestLoopbackAddress(11));
    ASSERT_EQ(mid->logIn("mid", "pw").value_or("(none)"), "USER OK");
    // Big takes well over half, mid the rest until the memory is full; the
    // batch that does not fit whole is answered as such.
    EXPECT_EQ(share(*big, "big", 1200), std::vector<std::string>(3, "DATA OK"));
    const std::vector<std::string> midAnswers = share(*mid, "mid", 4000);
    ASSERT_FALSE(midAnswers.empty());
    EXPECT_EQ(midAnswers.back().substr(0, 29), "DATA ERROR list memory full: ") << midAnswers.back();
    EXPECT_NE(midAnswers.back().find(" of 400 files taken"), std::string::npos) << midAnswers.back();
    // A newcomer from an address of its own: its four files are taken and found.
    WireClient ona(address, 1500, TestLoopbackAddress(12));
    ASSERT_EQ(ona.logIn("ona", "pw").value_or("(none)"), "USER OK");
    std::vector<std::string> lines;
    for (int n = 0; n < 4; ++n)
        lines.push_back(PostLine("", "ona",
                                 {"Queen", "Innuendo " + std::to_string(n), "", "1991", "128", "4000000", "",
                                  "innuendo" + std::to_string(n) + ".mp3", "/o/"}));
    EXPECT_EQ(post(ona, lines), "DATA OK");
    const std::string found = find("innuendo");
    EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 4) << found;
    EXPECT_TRUE(server->logged("newest files make room for"));
    // Those that gave way keep their oldest files; one over its share is
    // refused more, and says so.
    EXPECT_NE(find("big0.mp3", "big").find("|big|"), std::string::npos);
    EXPECT_NE(find("mid0.mp3", "mid").find("|mid|"), std::string::npos);
    std::vector<std::string> more;
    for (int n = 0; n < 100; ++n) more.push_back(File("big", "more", n));
    EXPECT_EQ(post(*big, more).substr(0, 29), "DATA ERROR list memory full: ");
}

TEST_F(ListMemory, FilesPastTheLimitOfAUserAreNotAnsweredAsTaken) {
    start();
    auto c = loggedIn("jonas");
    std::vector<std::string> answers;
    for (int from = 0; from < 20100; from += 1000) {
        std::vector<std::string> lines;
        for (int n = from; n < from + 1000; ++n)
            lines.push_back(PostLine(
                "", "jonas",
                {"A", "S" + std::to_string(n), "", "", "128", "1", "", "f" + std::to_string(n) + ".mp3", "/"}));
        answers.push_back(post(*c, lines));
    }
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "DATA OK"), 20);
    EXPECT_EQ(answers.back(), "DATA ERROR at most 20000 files a user: 0 of 1000 files taken");
}

}  // namespace
