#include "app/main_form.h"
#include "app/time_stamp.h"
#include "library/id3v2.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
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

namespace {

// Makes `rest` a file of exactly `size` bytes (sparse: no disk is spent).
void FileOfSize(const Sandbox& sandbox, const std::string& rest, std::uintmax_t size) {
    sandbox.write(rest, "");
    std::filesystem::resize_file(sandbox.path(rest), size);
}

std::uintmax_t SizeOf(const Sandbox& sandbox, const std::string& rest) {
    return std::filesystem::file_size(sandbox.path(rest));
}

TEST_F(DebugLog, EachLogPast16MiBMovesToDotOneAndBeginsAnew) {
    constexpr std::uintmax_t kLimit = 16u << 20;
    const struct {
        std::string file;
        std::function<void()> write;
        std::string written;
    } logs[] = {
        {"Temp/clilog.txt", [this] { form.LogDebug("after the turn"); }, "after the turn"},
        {"Temp/client.log", [] { LogProtocol("201 Welcome"); }, "201 Welcome\n"},
        {"id3v2.txt", [this] { ID3v2().Read(sandbox.path("gone.mp3")); },
         "opening file\n" + sandbox.path("gone.mp3") + "\n"},
    };
    for (const auto& log : logs) {
        // Just below the limit the file still grows.
        FileOfSize(sandbox, log.file, kLimit - 1);
        sandbox.write(log.file + ".1", "the older turn\n");
        log.write();
        EXPECT_GT(SizeOf(sandbox, log.file), kLimit - 1) << log.file;
        EXPECT_EQ(sandbox.read(log.file + ".1"), "the older turn\n") << log.file;

        // Past it, the next entry begins a new file and the full one replaces the older ".1".
        log.write();
        EXPECT_GT(SizeOf(sandbox, log.file + ".1"), kLimit - 1) << log.file;
        EXPECT_NE(sandbox.read(log.file).find(log.written), std::string::npos) << log.file;
        EXPECT_LT(SizeOf(sandbox, log.file), 4096u) << log.file;
    }
}

TEST_F(DebugLog, ALogMovedAwayByARotatorIsBegunAgainWithTheNextEntry) {
    form.LogDebug("before");
    std::filesystem::rename(sandbox.path("Temp/clilog.txt"), sandbox.path("Temp/clilog.txt-20260307"));
    form.LogDebug("after");
    EXPECT_EQ(sandbox.read("Temp/clilog.txt").substr(25), "after\n");
    EXPECT_NE(sandbox.read("Temp/clilog.txt-20260307").find("before"), std::string::npos);
}

}  // namespace
