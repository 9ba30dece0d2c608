// The console's search, user and results commands.

#include "headless/console_commands.h"
#include "support/session_fixture.h"

namespace {

using S = ScriptedIndexServer;

class SearchCommands : public SessionTest {
protected:
    void run(const std::string& name, const std::string& argument) {
        for (const ConsoleCommand& c : ConsoleCommands())
            if (c.name == name) {
                c.run(*form, argument,
                      {[this](const std::string& s) { out.push_back(s); },
                       [this](const std::string& s) { err.push_back(s); }, [this] { ++answers; }});
                return;
            }
        FAIL() << "no command " << name;
    }
    std::vector<std::string> out, err;
    int answers = 0;  // answers ended by the command itself
};

TEST_F(SearchCommands, SearchListUserSearch) {
    server->configure([](S::Script& s) {
        s.searchResult =
            "h1|Ona|Artist A|Song A|NULL|2001|128|4096|NULL|a.mp3\r\nh2|Petras|B|S|Al|1999|192|10|Gera|b.mp3\r\n";
    });
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->artistBox.setItemIndex(5);  // the command starts from the panel's defaults
    run("search", "jazz night");
    ASSERT_TRUE(WaitUntil([&] { return answers == 1; }));
    EXPECT_EQ(form->foundMp3List.Count(), 2);
    EXPECT_EQ(out, std::vector<std::string>{"search: 2 results"});
    EXPECT_EQ(server->lines(S::Search).at(0), "230 SEARCH|jazz night|NONE|NONE|NONE|NONE|NONE|50|NONE|Jonas|");

    out.clear();
    run("results", "");
    EXPECT_EQ(out, (std::vector<std::string>{"1|Ona|Artist A|Song A||2001|128|4096||a.mp3",
                                             "2|Petras|B|S|Al|1999|192|10|Gera|b.mp3"}));

    run("user", "2");
    ASSERT_TRUE(WaitUntil([&] { return server->lines(S::Search).size() == 2; }));
    EXPECT_EQ(server->lines(S::Search)[1], "230 SEARCH|jazz night|NONE|NONE|NONE|NONE|NONE|200|Petras|Jonas|");

    for (const char* bad : {"0", "3", "x", ""}) run("user", bad);
    EXPECT_EQ(err.size(), 4u);
    EXPECT_EQ(err[0], "user: no result row 0");
}

}  // namespace
