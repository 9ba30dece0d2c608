#include "app/main_form.h"
#include "app/time_stamp.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <QCoreApplication>

namespace {

TEST(LogTimeStamp, IsTheEnglish24CharacterFormWithLeadingZeros) {
    setenv("TZ", "UTC", 1);
    tzset();
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    const std::string stamp = LogTimeStamp(timegm(&t));
    EXPECT_EQ(stamp, "Sat Mar 07 09:05:03 2026");
    EXPECT_EQ(stamp.size(), 24u);
}

class DebugLog : public ::testing::Test {
protected:
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    TMainForm form{dialogs};
    void SetUp() override { form.FormCreate(); }
};

TEST_F(DebugLog, AnEntryGoesToTheListAndTheFileWithItsTimeStamp) {
    form.LogDebug("hello there");
    const std::string last = form.debugListBox.Line(form.debugListBox.Count() - 1);
    EXPECT_EQ(last.size(), 24u + 1 + 11);
    EXPECT_EQ(last.substr(24), " hello there");
    EXPECT_EQ(form.debugListBox.ItemIndex(), form.debugListBox.Count() - 1);
    const std::string file = sandbox.read("Temp/clilog.txt");
    EXPECT_NE(file.find(last + "\n"), std::string::npos);
}

TEST_F(DebugLog, AnEmptyMessageIsTheStampAndOneSpace) {
    form.LogDebug("");
    const std::string last = form.debugListBox.Line(form.debugListBox.Count() - 1);
    EXPECT_EQ(last.size(), 25u);
    EXPECT_EQ(last.back(), ' ');
}

TEST_F(DebugLog, TheListKeeps101LinesWhileTheFileKeepsAll) {
    const int before = form.debugListBox.Count();
    for (int i = 0; i < 150; ++i) form.LogDebug("entry " + std::to_string(i));
    EXPECT_EQ(form.debugListBox.Count(), 101);
    EXPECT_EQ(form.debugListBox.Line(100).substr(25), "entry 149");
    EXPECT_EQ(form.debugListBox.Line(0).substr(25), "entry 49");
    EXPECT_EQ(form.debugListBox.ItemIndex(), 100);
    const std::string file = sandbox.read("Temp/clilog.txt");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), before + 150);
}

TEST_F(DebugLog, ALongMessageIsCutTo4095CharactersAndAnyBytesPass) {
    std::string message(10000, 'x');
    message[100] = '\xFF';
    message[200] = '\r';
    form.LogDebug(message);
    EXPECT_EQ(form.debugListBox.Line(form.debugListBox.Count() - 1).size(), 4095u);
}

TEST(DebugLogWithoutTemp, StartsAndLogsOnlyToTheList) {
    Sandbox sandbox(Sandbox::Empty);
    ScriptedDialogs dialogs;
    TMainForm form(dialogs);
    form.FormCreate();
    form.LogDebug("still here");
    EXPECT_FALSE(sandbox.exists("Temp"));
    EXPECT_EQ(form.debugListBox.Line(form.debugListBox.Count() - 1).substr(25), "still here");
}

TEST_F(DebugLog, TheProtocolLogHoldsTheTextUnchanged) {
    LogProtocol("201 Welcome");
    LogProtocol(nullptr);
    LogProtocol("Search: 210 3:7:15");
    EXPECT_EQ(sandbox.read("Temp/client.log"), "201 Welcome\nSearch: 210 3:7:15\n");
}

TEST_F(DebugLog, AnExceptionThatEscapesAHandlerIsLoggedAsItsMessage) {
    QTimer::singleShot(0, &form, [] { throw std::runtime_error("disk on fire"); });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.debugListBox.Line(form.debugListBox.Count() - 1).substr(25), "disk on fire");
}

}  // namespace
