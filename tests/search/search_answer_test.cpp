// An answer on the search connection that never ends: the search fails with
// a time limit or as soon as the answer runs past its announced size, and
// the next search on the same connection gets its own answer.

#include "headless/console_commands.h"
#include "protocol/str_args.h"
#include "support/session_fixture.h"

namespace {

using S = ScriptedIndexServer;

const std::string kResults =
    "h1|Ona|Artist A|Song A|Album A|2001|128|4096|NULL|a.mp3\r\n"
    "h2|Petras|Artist B|Song B|NULL|1999|192|10|Gera|b.mp3\r\n";

// The wire bytes of a block of `content`: the header line, the text lines
// and the end line.
struct BlockParts {
    std::string header, text, end;
};

BlockParts Parts(const std::string& content) {
    const std::string bytes = S::BlockBytes(content);
    const size_t headerEnd = bytes.find("\r\n") + 2;
    const size_t endLine = bytes.rfind("211");
    return {bytes.substr(0, headerEnd), bytes.substr(headerEnd, endLine - headerEnd), bytes.substr(endLine)};
}

struct NeverEndingCase {
    const char* name;
    // What the server sends of the first answer before it falls silent.
    std::string (*first)(const BlockParts& block);
    std::string consoleError;
    std::string debugLine;
    std::string status;
};

void PrintTo(const NeverEndingCase& c, std::ostream* os) {
    *os << c.name;
}

class NeverEndingAnswer : public SessionTest, public ::testing::WithParamInterface<NeverEndingCase> {
protected:
    void search(const std::string& text) {
        for (const ConsoleCommand& c : ConsoleCommands())
            if (c.name == "search")
                c.run(*form, text,
                      {[this](const std::string& s) { out.push_back(s); },
                       [this](const std::string& s) { err.push_back(s); }, [this] { ++answers; }});
    }
    std::vector<std::string> out, err;
    int answers = 0;
};

TEST_P(NeverEndingAnswer, FailsTheSearchAndTheNextSearchGetsItsAnswer) {
    const NeverEndingCase& c = GetParam();
    server->configure([](S::Script& s) { s.searchResult = std::nullopt; });
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->searchAnswer.setLimit(2000);
    const BlockParts block = Parts(kResults);

    search("first");
    ASSERT_TRUE(server->waitForLine(S::Search, "230 SEARCH\\|first\\|.*"));
    server->send(S::Search, c.first(block));
    ASSERT_TRUE(WaitUntil([&] { return answers == 1; }));
    EXPECT_EQ(err, std::vector<std::string>{c.consoleError});
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(debugLogged(c.debugLine));
    EXPECT_EQ(form->statusLabel.Text(), c.status);
    EXPECT_TRUE(form->searchButton.Enabled());  // the window can search again
    EXPECT_EQ(form->MyClient.State(), wsConnected);

    // What is left of the first answer comes late, its end line last; then
    // the second search is answered in full.
    server->send(S::Search, block.text + block.end);
    err.clear();
    search("second");
    ASSERT_TRUE(server->waitForLine(S::Search, "230 SEARCH\\|second\\|.*"));
    server->sendBlock(S::Search, kResults);
    ASSERT_TRUE(WaitUntil([&] { return answers == 2; }));
    EXPECT_TRUE(err.empty()) << err.front();
    EXPECT_EQ(out, std::vector<std::string>{"search: 2 results"});
    EXPECT_EQ(form->foundMp3List.Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeverEndingAnswer,
    ::testing::Values(NeverEndingCase{"LinesPastTheAnnouncedSize",
                                      // The whole text, then more lines, and no end line.
                                      [](const BlockParts& b) { return b.header + b.text + b.text; },
                                      "search: search failed: the server's answer ran past its announced size",
                                      "Search answer longer than announced",
                                      "Paieska nepavyko: serverio atsakymas ilgesnis nei paskelbta"},
                      NeverEndingCase{
                          "SilentAfterPartOfTheText",
                          [](const BlockParts& b) { return b.header + b.text.substr(0, b.text.find("\r\n") + 2); },
                          "search: search failed: no complete answer came in 2 s",
                          "No complete search answer in 2 s: answer dropped",
                          "Paieska nepavyko: serveris neatsake per 2 s"}),
    [](const ::testing::TestParamInfo<NeverEndingCase>& info) { return std::string(info.param.name); });

}  // namespace
