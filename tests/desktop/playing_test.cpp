// "Klausytis" and a double click in the own-file list play the selected file
// in the default player, the file's path reaching it as one argument.

#include "form_fixture.h"

namespace {

// Quotes, blanks and shell characters in both the folder and the name.
const std::string kFolder = "/music/My \"Best\" Songs/";
const std::string kFileName = "Jonas & Ona's $HOME; rm -rf `x` *.mp3";

TListItem OwnFileRow(const std::string& fileName, const std::string& folder) {
    return {"Artist", {"Song", "Album", "2001", "128", "3 MB", "", fileName, folder}};
}

class Playing : public DesktopFormTest {
protected:
    void AddSelectedFile() {
        form->MyMp3Files.Add(OwnFileRow("other.mp3", "/elsewhere/"));
        form->MyMp3Files.Add(OwnFileRow(kFileName, kFolder));
        form->MyMp3Files.setSelected(1);
    }
    void RegisterPlayer(const std::string& exec) {
        env.registerMp3Type();
        env.setUserDefault("player.desktop;");
        env.addEntry("player.desktop", PlayerEntry(exec));
    }
};

struct PlayerCase {
    const char* name;
    const char* program;  // below the test's root
    const char* exec;     // "@" stands for the root
    std::vector<std::string> options;
};

class PlayerTable : public Playing, public ::testing::WithParamInterface<PlayerCase> {};

std::string Expand(std::string text, const std::string& root) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size()))
        text.replace(at, 1, root);
    return text;
}

TEST_P(PlayerTable, KlausytisStartsThePlayerWithTheSelectedFile) {
    env.addRecorder(GetParam().program);
    RegisterPlayer(Expand(GetParam().exec, env.root()));
    AddSelectedFile();
    form->listenToMyMp3Click();
    ASSERT_TRUE(WaitForArguments());
    std::vector<std::string> expected = GetParam().options;
    expected.push_back(kFolder + kFileName);
    EXPECT_EQ(*env.arguments(), expected);
    EXPECT_TRUE(dialogs.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, PlayerTable,
    ::testing::Values(PlayerCase{"QuotedPathWithBlanks", "apps/My Player/play", "\"@/apps/My Player/play\" \"%f\"", {}},
                      PlayerCase{"ProgramOnPathWithTrailingBlank", "bin/play", "play %U", {}},
                      PlayerCase{
                          "ProgramWithItsOwnOptions", "bin/play", "@/bin/play --enqueue -q %U", {"--enqueue", "-q"}},
                      PlayerCase{"NoPlaceholder", "bin/play", "play", {}}),
    [](const ::testing::TestParamInfo<PlayerCase>& info) { return info.param.name; });

TEST_F(Playing, DoubleClickOnARowPlaysIt) {
    env.addRecorder("bin/play");
    RegisterPlayer("play %U");
    AddSelectedFile();
    form->MyMp3FilesDblClick();
    ASSERT_TRUE(WaitForArguments());
    EXPECT_EQ(*env.arguments(), std::vector<std::string>{kFolder + kFileName});
}

TEST_F(Playing, WithoutASelectedRowNothingIsLookedUpOrStarted) {
    // No association at all: a lookup would say so in a message.
    form->MyMp3Files.Add(OwnFileRow(kFileName, kFolder));
    form->listenToMyMp3Click();
    form->MyMp3FilesDblClick();
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Playing, APlayerThatCannotStartIsReported) {
    RegisterPlayer("\"" + env.root() + "/no such/player\" %U");
    AddSelectedFile();
    form->listenToMyMp3Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "There was an error loading your default media player");
    EXPECT_EQ(dialogs.messages[0].caption, "sondrel");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Warning);
}

TEST_F(Playing, WithoutAPlayerOnlyTheLookupSpeaks) {
    env.registerMp3Type();
    AddSelectedFile();
    form->listenToMyMp3Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Unable to find applcation defined to play this file");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Error);
}

}  // namespace
