// The default player for ".mp3" files: found through the desktop's MIME
// database and application associations, with a message for every way the
// association can be missing.

#include "desktop/default_player.h"

#include <gtest/gtest.h>

#include <functional>

#include "desktop_env.h"
#include "support/scripted_dialogs.h"

namespace {

struct ExtractCase {
    const char* commandLine;
    const char* path;
};

class ProgramPathTable : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ProgramPathTable, IsTheCommandLineUpToItsPlaceholder) {
    EXPECT_EQ(ExtractProgramPath(GetParam().commandLine), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ProgramPathTable,
                         ::testing::Values(ExtractCase{"\"/opt/My Player/play\" \"%1\"", "/opt/My Player/play"},
                                           ExtractCase{"/usr/bin/player %1", "/usr/bin/player "},
                                           ExtractCase{"/usr/bin/player --enqueue", "/usr/bin/player --enqueue"},
                                           ExtractCase{"%U", ""}, ExtractCase{"\"/a b\"c %U", "/a b"},
                                           ExtractCase{"/usr/bin/pl\"ay er\" x %U", "/usr/bin/play er"}));

struct FailureCase {
    const char* name;
    std::function<void(DesktopEnv&)> setUp;
    const char* text;
    const char* caption;
};

class PlayerFailureTable : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PlayerFailureTable, ShowsOneErrorAndGivesZero) {
    DesktopEnv env;
    GetParam().setUp(env);
    ScriptedDialogs dialogs;
    EXPECT_EQ(FindDefaultPlayer(dialogs), "0");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, GetParam().text);
    EXPECT_EQ(dialogs.messages[0].caption, GetParam().caption);
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Error);
}

void Registered(DesktopEnv& env, const std::string& entryBody) {
    env.registerMp3Type();
    env.setUserDefault("player.desktop;");
    env.addEntry("player.desktop", entryBody);
}

INSTANTIATE_TEST_SUITE_P(
    Associations, PlayerFailureTable,
    ::testing::Values(
        FailureCase{"NoMimeType",
                    [](DesktopEnv& env) {
                        env.write("share/mime/globs2", "50:audio/x-mpegurl:*.m3u\n50:audio/mpeg:*.mp3x\n");
                        env.setUserDefault("player.desktop;");
                        env.addEntry("player.desktop", PlayerEntry("/usr/bin/player %U"));
                    },
                    "Unable to find appropriate player to play this file. Ext:.mp3", "error"},
        FailureCase{"NoDefaultApplication",
                    [](DesktopEnv& env) {
                        env.registerMp3Type();
                        env.write("home/.config/mimeapps.list",
                                  "[Default Applications]\naudio/x-mpegurl=player.desktop;\n");
                        env.addEntry("player.desktop", PlayerEntry("/usr/bin/player %U"));
                    },
                    "Unable to find applcation defined to play this file", "error"},
        FailureCase{"DefaultRemovedFromAddedOnes",
                    [](DesktopEnv& env) {
                        env.registerMp3Type();
                        env.write("home/.config/mimeapps.list", "[Removed Associations]\naudio/mpeg=player.desktop;\n");
                        env.addEntry("player.desktop", "[Desktop Entry]\nExec=/usr/bin/player %U\n");
                        env.write("share/applications/mimeinfo.cache", "[MIME Cache]\naudio/mpeg=player.desktop;\n");
                    },
                    "Unable to find applcation defined to play this file", "error"},
        FailureCase{"NoDesktopEntry",
                    [](DesktopEnv& env) {
                        env.registerMp3Type();
                        env.setUserDefault("gone.desktop;");
                        env.addEntry("player.desktop", PlayerEntry("/usr/bin/player %U"));
                    },
                    "Error reading registry info", "error"},
        FailureCase{"DefaultNamingAnotherFolder",
                    [](DesktopEnv& env) {
                        env.registerMp3Type();
                        env.setUserDefault("../applications/player.desktop;");
                        env.addEntry("player.desktop", PlayerEntry("/usr/bin/player %U"));
                    },
                    "Error reading registry info", "error"},
        FailureCase{"NoExec",
                    [](DesktopEnv& env) { Registered(env, "[Desktop Entry]\nType=Application\nName=Player\n"); },
                    "Error reading registry info", "error"},
        FailureCase{"EmptyExec", [](DesktopEnv& env) { Registered(env, "[Desktop Entry]\nExec=\n"); },
                    "Error reading registry info", "error"},
        FailureCase{"ExecOnlyInAnAction",
                    [](DesktopEnv& env) {
                        Registered(env,
                                   "[Desktop Entry]\nName=Player\n\n[Desktop Action Play]\nExec=/usr/bin/player %U\n");
                    },
                    "Error reading registry info", "error"},
        FailureCase{"ExecBeginningWithPercent",
                    [](DesktopEnv& env) { Registered(env, PlayerEntry("%U /usr/bin/player")); },
                    "Couldn`t find default Media Player", "Registry Error"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

struct LookupCase {
    const char* name;
    std::function<void(DesktopEnv&)> setUp;
    const char* player;
};

class PlayerLookupTable : public ::testing::TestWithParam<LookupCase> {};

TEST_P(PlayerLookupTable, FindsTheProgramTheDesktopWouldOpenTheFileWith) {
    DesktopEnv env;
    GetParam().setUp(env);
    ScriptedDialogs dialogs;
    EXPECT_EQ(FindDefaultPlayer(dialogs), GetParam().player);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Associations, PlayerLookupTable,
    ::testing::Values(
        LookupCase{"UserDefaultBeforeTheSystems",
                   [](DesktopEnv& env) {
                       env.registerMp3Type();
                       env.setUserDefault("mine.desktop;");
                       env.write("etc/xdg/mimeapps.list", "[Default Applications]\naudio/mpeg=system.desktop\n");
                       env.addEntry("system.desktop", PlayerEntry("/usr/bin/system-player %U"));
                       env.addEntry("mine.desktop", PlayerEntry("\"/opt/My Player/play\" %U"));
                   },
                   "/opt/My Player/play"},
        LookupCase{"FirstInstalledOfTheList",
                   [](DesktopEnv& env) {
                       env.registerMp3Type();
                       env.setUserDefault("gone.desktop;second.desktop;");
                       env.addEntry("second.desktop", PlayerEntry("/usr/bin/second %U"));
                   },
                   "/usr/bin/second "},
        LookupCase{"SystemConfigDefault",
                   [](DesktopEnv& env) {
                       env.registerMp3Type();
                       env.write("etc/xdg/mimeapps.list", "[Default Applications]\naudio/mpeg=system.desktop;\n");
                       env.addEntry("system.desktop", PlayerEntry("system-player"));
                   },
                   "system-player"},
        LookupCase{"DataFolderMimeapps",
                   [](DesktopEnv& env) {
                       env.registerMp3Type();
                       env.write("share/applications/mimeapps.list",
                                 "[Default Applications]\naudio/mpeg = data.desktop;\n");
                       env.addEntry("data.desktop", PlayerEntry("data-player --play %F"));
                   },
                   "data-player --play "},
        LookupCase{"DefaultsListAsTheLastResortOfDefaults",
                   [](DesktopEnv& env) {
                       env.registerMp3Type();
                       env.write("share/applications/defaults.list",
                                 "[Default Applications]\naudio/mpeg=old.desktop\n");
                       env.write("share/applications/mimeinfo.cache", "[MIME Cache]\naudio/mpeg=any.desktop;\n");
                       env.addEntry("old.desktop", PlayerEntry("old-player %U"));
                       env.addEntry("any.desktop", PlayerEntry("any-player %U"));
                   },
                   "old-player "},
        LookupCase{"AnyApplicationForTheTypeWithoutADefault",
                   [](DesktopEnv& env) {
                       env.registerMp3Type();
                       env.write("share/applications/mimeinfo.cache", "[MIME Cache]\naudio/mpeg=any.desktop;\n");
                       env.addEntry("any.desktop", PlayerEntry("any-player %U"));
                   },
                   "any-player "},
        LookupCase{"DesktopSpecificListFirst",
                   [](DesktopEnv& env) {
                       setenv("XDG_CURRENT_DESKTOP", "X-Test:GNOME", 1);
                       env.registerMp3Type();
                       env.setUserDefault("mine.desktop;");
                       env.write("home/.config/gnome-mimeapps.list",
                                 "[Default Applications]\naudio/mpeg=gnome.desktop\n");
                       env.addEntry("mine.desktop", PlayerEntry("mine %U"));
                       env.addEntry("gnome.desktop", PlayerEntry("gnome-player %U"));
                   },
                   "gnome-player "},
        LookupCase{"EntryInASubfolderByItsDashes",
                   [](DesktopEnv& env) {
                       env.registerMp3Type();
                       env.setUserDefault("kde-org-player.desktop;");
                       env.addEntry("kde/org-player.desktop", PlayerEntry("/usr/bin/kplayer %U"));
                   },
                   "/usr/bin/kplayer "},
        LookupCase{"UserEntryAndTypeBeforeTheSystems",
                   [](DesktopEnv& env) {
                       env.write("share/mime/globs2", "50:audio/x-other:*.mp3\n");
                       env.write("home/.local/share/mime/globs2", "50:audio/mpeg:*.MP3\n");
                       env.setUserDefault("player.desktop");
                       env.addEntry("player.desktop", PlayerEntry("/usr/bin/system %U"));
                       env.write("home/.local/share/applications/player.desktop",
                                 "[Desktop Entry]\nExec = /home/bin/my\\splayer\n");
                   },
                   "/home/bin/my player"},
        LookupCase{"OldGlobsFile",
                   [](DesktopEnv& env) {
                       env.write("share/mime/globs", "# old\naudio/x-mpegurl:*.m3u\naudio/mpeg:*.mp3\n");
                       env.setUserDefault("player.desktop");
                       env.addEntry("player.desktop", PlayerEntry("player %U"));
                   },
                   "player "},
        LookupCase{"HeaviestGlob",
                   [](DesktopEnv& env) {
                       env.write("home/.local/share/mime/globs2", "10:audio/x-weak:*.mp3\n60:audio/x-strong:*.mp3\n");
                       env.write("home/.config/mimeapps.list",
                                 "[Default Applications]\naudio/x-weak=weak.desktop\naudio/x-strong=strong.desktop\n");
                       env.addEntry("weak.desktop", PlayerEntry("weak %U"));
                       env.addEntry("strong.desktop", PlayerEntry("strong %U"));
                   },
                   "strong "}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

}  // namespace
