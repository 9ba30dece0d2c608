// What the console front end makes of text: a search text as typed, and
// texts of several lines in its log, every line with its stamp.

#include <cstdio>

#include "headless/console.h"
#include "headless/headless_dialogs.h"
#include "headless/log_lines.h"
#include "support/session_fixture.h"

namespace {

using S = ScriptedIndexServer;

std::string Written(const std::string& entry) {
    std::FILE* f = std::tmpfile();
    WriteDebugEntry(f, entry);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

TEST(ConsoleLog, EveryLineOfAnEntryCarriesTheEntrysStamp) {
    const std::string stamp = "Sat Mar 07 09:05:03 2026 ";
    EXPECT_EQ(Written(stamp + "one line"), stamp + "one line\n");
    EXPECT_EQ(Written(stamp + "first\nsecond\r\nthird"), stamp + "first\n" + stamp + "second\n" + stamp + "third\n");
    EXPECT_EQ(Written(stamp + "ends with a line end\n"), stamp + "ends with a line end\n" + stamp + "\n");
    EXPECT_EQ(Written(stamp), stamp + "\n");
}

TEST(ConsoleLog, AMessageBoxOfSeveralLinesIsOneStampedLogLinePerTextLine) {
    Sandbox sandbox;
    THeadlessDialogs dialogs;
    TMainForm form(dialogs);
    dialogs.form = &form;
    form.FormCreate();
    QuietTimers(form);
    const int before = form.debugListBox.Count();
    dialogs.showMessage("Serverio ir kliento duomenu perdavimas nesuderinamas\nAtsisiuskite naujausia versija!",
                        "Sondrel", TMsgIcon::Warning);
    ASSERT_EQ(form.debugListBox.Count(), before + 2);
    const std::string first = form.debugListBox.Line(before), second = form.debugListBox.Line(before + 1);
    EXPECT_EQ(first.substr(24), " [Sondrel] Serverio ir kliento duomenu perdavimas nesuderinamas");
    EXPECT_EQ(second.substr(24), " [Sondrel] Atsisiuskite naujausia versija!");
    EXPECT_EQ(sandbox.read("Temp/clilog.txt").substr(sandbox.read("Temp/clilog.txt").find(first)),
              first + "\n" + second + "\n");
}

class ConsoleSearch : public SessionTest {
protected:
    // Runs one command line and gathers its answer.
    std::string run(THeadlessConsole& console, const std::string& line) {
        std::string said;
        bool done = false;
        console.execute(line, ConsoleReply{[&](const std::string& s) { said += s + "\n"; },
                                           [&](const std::string& s) { said += s + "\n"; }, [&] { done = true; }});
        EXPECT_TRUE(WaitUntil([&] { return done; }));
        return said;
    }
};

TEST_F(ConsoleSearch, TheSearchTextIsSentAsTypedTrailingBlanksToo) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    THeadlessConsole console(*form);
    EXPECT_EQ(run(console, "search rock  \r"), "search: no results\n");
    EXPECT_EQ(run(console, "search    "), "search: no results\n");
    EXPECT_EQ(run(console, "search"), "search: no results\n");
    EXPECT_EQ(server->lines(S::Search),
              (std::vector<std::string>{"230 SEARCH|rock  |NONE|NONE|NONE|NONE|NONE|50|NONE|Jonas|",
                                        "230 SEARCH|   |NONE|NONE|NONE|NONE|NONE|50|NONE|Jonas|",
                                        "230 SEARCH|NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|Jonas|"}));
    // Other commands still take a number followed by blanks.
    EXPECT_EQ(run(console, "user 4  "), "user: no result row 4\n");
}

}  // namespace
