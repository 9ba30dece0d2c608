#include <gtest/gtest.h>

#include <filesystem>

#include "app/addresses.h"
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

TEST(Config, TheDialogSaysWhenTheChosenFolderCannotBeUsedAndKeepsItAllTheSame) {
    Sandbox sandbox;
    sandbox.write("plain.txt", "x");
    ScriptedDialogs dialogs;
    TConfigForm form(dialogs, sandbox.folder());
    form.FormCreate();
    EXPECT_EQ(form.folderNote.Text(), "");  // Downloaded
    const std::pair<std::string, std::string> cases[] = {
        {sandbox.path("Nera"), "Tokios direktorijos nera: priimtos bylos bus dedamos i Downloaded"},
        {sandbox.path("plain.txt"), "Tai ne direktorija: priimtos bylos bus dedamos i Downloaded"},
        {sandbox.path("Temp"), ""}};
    for (const auto& [folder, note] : cases) {
        form.downloadDir.setText(folder);
        EXPECT_EQ(form.folderNote.Text(), note) << folder;
    }
    dialogs.onFolder = [&](const std::string&, std::string& chosen) {
        chosen = sandbox.path("Nera");
        return true;
    };
    form.SpeedButton1Click();
    EXPECT_EQ(form.folderNote.Text(), "Tokios direktorijos nera: priimtos bylos bus dedamos i Downloaded");
    form.Button1Click();
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(sandbox.read("Temp/options.dat"), "DOWNLOADDIR;" + sandbox.path("Nera") + "\n");
}

// The settings file of the test's own, and no server index address from the environment.
class ServerIndexAddress : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SONDREL_CONFIG", sandbox.path("sondrel.conf").c_str(), 1);
        ::unsetenv("SONDREL_SERVER_INDEX_URL");
    }
    void TearDown() override {
        ::unsetenv("SONDREL_CONFIG");
        ::unsetenv("SONDREL_SERVER_INDEX_URL");
    }
    Sandbox sandbox;
    ScriptedDialogs dialogs;
};

TEST_F(ServerIndexAddress, OkKeepsATypedAddressInTheSettingsFileAndUsesItAtOnce) {
    sandbox.write("sondrel.conf", "SONDREL_DRIVES=C=/srv/music\n");
    TConfigForm form(dialogs, sandbox.folder());
    form.FormCreate();
    EXPECT_TRUE(form.serverIndexUrl.Enabled());
    EXPECT_EQ(form.serverIndexUrl.Text(), "http://www.sondrel.lt/pelkor/servlist.txt");
    form.serverIndexUrl.setText(" http://192.0.2.10:8080/pelkor/servlist.txt ");
    form.Button1Click();
    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(sandbox.read("sondrel.conf"),
              "SONDREL_DRIVES=C=/srv/music\nSONDREL_SERVER_INDEX_URL=http://192.0.2.10:8080/pelkor/servlist.txt\n");
    EXPECT_EQ(ServerIndexUrl(), "http://192.0.2.10:8080/pelkor/servlist.txt");

    // Opened again it shows the address in use; the default again takes the line out.
    TConfigForm again(dialogs, sandbox.folder());
    again.FormCreate();
    EXPECT_EQ(again.serverIndexUrl.Text(), "http://192.0.2.10:8080/pelkor/servlist.txt");
    again.serverIndexUrl.setText("http://www.sondrel.lt/pelkor/servlist.txt");
    again.Button1Click();
    EXPECT_EQ(sandbox.read("sondrel.conf"), "SONDREL_DRIVES=C=/srv/music\n");
    EXPECT_EQ(ServerIndexUrl(), "http://www.sondrel.lt/pelkor/servlist.txt");
}

TEST_F(ServerIndexAddress, AnAddressThatIsNotHttpIsRefusedAndTheDialogStaysOpen) {
    TConfigForm form(dialogs, sandbox.folder());
    form.FormCreate();
    for (const char* typed : {"192.0.2.10", "https://192.0.2.10/pelkor/servlist.txt", "http://", "http://a b"}) {
        form.serverIndexUrl.setText(typed);
        form.Button1Click();
        EXPECT_FALSE(form.Closed()) << typed;
    }
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Serveriu indekso adresas turi prasideti \"http://\", pvz. http://192.0.2.10:8080/pelkor/servlist.txt");
    EXPECT_EQ(dialogs.messages[0].caption, "Klaida!");
    EXPECT_FALSE(sandbox.exists("sondrel.conf"));
}

TEST_F(ServerIndexAddress, SetInTheEnvironmentItCannotBeChangedHereAndTheDialogSaysWhy) {
    ::setenv("SONDREL_SERVER_INDEX_URL", "http://127.0.0.9:8080/pelkor/servlist.txt", 1);
    TConfigForm form(dialogs, sandbox.folder());
    form.FormCreate();
    EXPECT_EQ(form.serverIndexUrl.Text(), "http://127.0.0.9:8080/pelkor/servlist.txt");
    EXPECT_FALSE(form.serverIndexUrl.Enabled());
    EXPECT_EQ(form.serverIndexNote.Text(), "Nustatyta aplinkos kintamuoju SONDREL_SERVER_INDEX_URL");
    form.Button1Click();
    EXPECT_TRUE(form.Closed());
    EXPECT_FALSE(sandbox.exists("sondrel.conf"));
}

TEST_F(ServerIndexAddress, ASettingsFileThatCannotBeWrittenSaysSo) {
    sandbox.write("blocked", "a file where the folder would be");
    ::setenv("SONDREL_CONFIG", sandbox.path("blocked/sondrel.conf").c_str(), 1);
    TConfigForm form(dialogs, sandbox.folder());
    form.FormCreate();
    form.serverIndexUrl.setText("http://192.0.2.10:8080/pelkor/servlist.txt");
    form.Button1Click();
    EXPECT_FALSE(form.Closed());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(
        dialogs.messages[0].text.rfind("Negaliu issaugoti nustatymu bylos " + sandbox.path("blocked/sondrel.conf"), 0),
        0u)
        << dialogs.messages[0].text;
    EXPECT_EQ(ServerIndexUrl(), "http://www.sondrel.lt/pelkor/servlist.txt");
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
