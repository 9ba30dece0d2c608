#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_form.h"
#include "profile/config_form.h"
#include "support/file_size_limit.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

namespace {

struct OptionsCase {
    const char* file;   // nullptr: no file
    const char* shown;  // "" means the default
};

void PrintTo(const OptionsCase& c, std::ostream* os) {
    *os << (c.file ? c.file : "(none)");
}

class ConfigLoad : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ConfigLoad, ShowsTheStoredFolderOrTheDefaultAndRewritesTheFile) {
    Sandbox sandbox;
    const OptionsCase& c = GetParam();
    if (c.file) sandbox.write("Temp/options.dat", c.file);
    ScriptedDialogs dialogs;
    TConfigForm form(dialogs, sandbox.folder());
    form.FormCreate();
    const std::string expected = *c.shown ? std::string(c.shown) : sandbox.folder() + "/Downloaded";
    EXPECT_EQ(form.downloadDir.Text(), expected);
    EXPECT_EQ(sandbox.read("Temp/options.dat"), "DOWNLOADDIR;" + expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigLoad,
                         ::testing::Values(OptionsCase{nullptr, ""}, OptionsCase{"DOWNLOADDIR;/music\n", "/music"},
                                           OptionsCase{"downloaddir;/music\n", ""}, OptionsCase{"DOWNLOADDIR\n", ""},
                                           OptionsCase{"DOWNLOADDIR;/a\n\nDOWNLOADDIR;/b\n", "/b"},
                                           OptionsCase{"DOWNLOADDIR;;/x;y\n", "/x"},
                                           OptionsCase{"DOWNLOADDIR;/win\r\n", "/win"}));

TEST(Config, AValueLongerThanALineBufferIsReadInPieces) {
    Sandbox sandbox;
    sandbox.write("Temp/options.dat", std::string(10000, 'x') + "\n");
    ScriptedDialogs dialogs;
    TConfigForm form(dialogs, sandbox.folder());
    form.FormCreate();
    EXPECT_EQ(form.downloadDir.Text(), sandbox.folder() + "/Downloaded");
}

TEST(Config, TheFolderPickerStartsAtTheFolderAndOkSavesAndCloses) {
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    std::string started;
    dialogs.onFolder = [&](const std::string& start, std::string& chosen) {
        started = start;
        chosen = "/srv/mp3";
        return true;
    };
    TConfigForm form(dialogs, sandbox.folder());
    form.FormCreate();
    form.SpeedButton1Click();
    EXPECT_EQ(started, sandbox.folder() + "/Downloaded/");
    form.Button1Click();
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(sandbox.read("Temp/options.dat"), "DOWNLOADDIR;/srv/mp3\n");
}

TEST(Config, AnUnwritableFileSaysSoAndOkKeepsTheDialogOpen) {
    Sandbox sandbox(Sandbox::Empty);
    ScriptedDialogs dialogs;
    TConfigForm form(dialogs, sandbox.folder());
    form.FormCreate();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Unable To Save Configuration!");
    EXPECT_EQ(dialogs.messages[0].caption, "Error");
    form.Button1Click();
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_FALSE(form.Closed());
}

TEST(Config, AFullDiskKeepsTheOldFileAndIsNotReportedAsSaved) {
    Sandbox sandbox;
    sandbox.write("Temp/options.dat", "DOWNLOADDIR;/music\n");
    ScriptedDialogs dialogs;
    TConfigForm form(dialogs, sandbox.folder());
    form.FormCreate();
    ASSERT_TRUE(dialogs.messages.empty());
    form.downloadDir.setText("/a/much/longer/folder/for/received/files");
    {
        const FileSizeLimit fullDisk(8);
        form.Button1Click();
    }
    EXPECT_FALSE(form.Closed());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Unable To Save Configuration!");
    EXPECT_EQ(sandbox.read("Temp/options.dat"), "DOWNLOADDIR;/music\n");
}

TEST(Config, OpeningAndCancellingFromTheToolButtonStillWritesTheDefault) {
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    TMainForm form(dialogs);
    form.FormCreate();
    form.ToolButton2Click();
    EXPECT_EQ(dialogs.configShown, 1);
    EXPECT_EQ(sandbox.read("Temp/options.dat"), "DOWNLOADDIR;" + sandbox.folder() + "/Downloaded\n");
}

}  // namespace
