// The one settings file: where it is, what it says, how its values meet the
// environment, and how a setting is stored in it.

#include "platform/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "platform/settings.h"
#include "support/sandbox.h"

namespace {

// Sets variables for one test and puts back what was there.
class Environment {
public:
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

struct PathCase {
    const char* name;
    const char* config, *xdg, *home;
    const char* expected;
};

class SettingsPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SettingsPath, FollowsSondrelConfigThenXdgConfigHomeThenHome) {
    const PathCase& c = GetParam();
    Environment env;
    env.set("SONDREL_CONFIG", c.config);
    env.set("XDG_CONFIG_HOME", c.xdg);
    env.set("HOME", c.home);
    EXPECT_EQ(SettingsFile::Path(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPath,
    ::testing::Values(PathCase{"Home", nullptr, nullptr, "/home/ona", "/home/ona/.config/sondrel/sondrel.conf"},
                      PathCase{"Xdg", nullptr, "/cfg", "/home/ona", "/cfg/sondrel/sondrel.conf"},
                      PathCase{"RelativeXdgIsIgnored", nullptr, "cfg", "/home/ona",
                               "/home/ona/.config/sondrel/sondrel.conf"},
                      PathCase{"EmptyXdgIsIgnored", nullptr, "", "/home/ona", "/home/ona/.config/sondrel/sondrel.conf"},
                      PathCase{"Named", "/etc/friends.conf", "/cfg", "/home/ona", "/etc/friends.conf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileText, ReadsNameValueLinesAsTheServiceManagerDoes) {
    std::vector<std::string> notes;
    const auto entries = SettingsFile::Parse("# the friends' server\r\n"
                                             "SONDREL_SERVER_INDEX_URL=http://192.0.2.10:8080/pelkor/servlist.txt\r\n"
                                             "  SONDREL_DRIVES = C=/srv/music;D=/data  \n"
                                             "; a comment too\n"
                                             "\n"
                                             "SONDREL_CHAT_URL=\"http://192.0.2.10:8080/kelmo/index-js.html\"\n"
                                             "SONDREL_FTP_PASSWORD='a b'\n"
                                             "SONDREL_SERVER=192.0.2.1\n"
                                             "SONDREL_SERVER=192.0.2.10\n"
                                             "PATH=/tmp/evil\n"
                                             "just words\n"
                                             "sondrel_server=x\n"
                                             "SONDREL_CONFIG=/elsewhere\n"
                                             "SONDREL_TAGS=",
                                             &notes);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& e : entries) got.emplace_back(e.name, e.value);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"SONDREL_SERVER_INDEX_URL", "http://192.0.2.10:8080/pelkor/servlist.txt"},
        {"SONDREL_DRIVES", "C=/srv/music;D=/data"},
        {"SONDREL_CHAT_URL", "http://192.0.2.10:8080/kelmo/index-js.html"},
        {"SONDREL_FTP_PASSWORD", "a b"},
        {"SONDREL_SERVER", "192.0.2.10"},  // the later line wins
        {"SONDREL_TAGS", ""}};
    EXPECT_EQ(got, expected);
    const std::vector<std::string> expectedNotes{
        "line 10: not a Sondrel setting (SONDREL_...), ignored", "line 11: not NAME=value, ignored",
        "line 12: not a Sondrel setting (SONDREL_...), ignored",
        "line 13: SONDREL_CONFIG names this file; only the environment sets it, ignored"};
    EXPECT_EQ(notes, expectedNotes);
}

TEST(SettingsFileLoad, PutsEachValueIntoTheEnvironmentUnlessTheEnvironmentSetsIt) {
    Sandbox sandbox;
    Environment env;
    env.set("SONDREL_CONFIG", sandbox.path("sondrel.conf").c_str());
    env.set("SONDREL_SERVER_INDEX_URL", nullptr);
    env.set("SONDREL_TEST_FUTURE_SETTING", nullptr);
    env.set("SONDREL_CHAT_URL", "http://from.the.environment/chat");
    sandbox.write("sondrel.conf",
                  "SONDREL_SERVER_INDEX_URL=http://friend:8080/pelkor/servlist.txt\n"
                  "SONDREL_CHAT_URL=http://from.the.file/chat\n"
                  "SONDREL_TEST_FUTURE_SETTING=on\n"
                  "nonsense\n");
    const SettingsFile::Report& report = SettingsFile::LoadIntoEnvironment();
    EXPECT_TRUE(report.found);
    EXPECT_EQ(report.applied, 2);
    // Read as every setting is read: from the environment.
    EXPECT_EQ(Setting("SONDREL_SERVER_INDEX_URL", ""), "http://friend:8080/pelkor/servlist.txt");
    EXPECT_EQ(Setting("SONDREL_CHAT_URL", ""), "http://from.the.environment/chat");
    EXPECT_EQ(Setting("SONDREL_TEST_FUTURE_SETTING", ""), "on");  // a setting no code knows of yet
    EXPECT_FALSE(SettingsFile::SetOutsideTheFile("SONDREL_SERVER_INDEX_URL"));
    EXPECT_TRUE(SettingsFile::SetOutsideTheFile("SONDREL_CHAT_URL"));
    const std::vector<std::string> lines = SettingsFile::LogLines(report);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Settings file " + sandbox.path("sondrel.conf") +
                            ": 2 settings taken; set in the environment, which wins: SONDREL_CHAT_URL");
    EXPECT_EQ(lines[1], "Settings file " + sandbox.path("sondrel.conf") + ": line 4: not NAME=value, ignored");
}

TEST(SettingsFileLoad, NoFileIsNoErrorAndAnOlderNodeEnvBesideItIsNamed) {
    Sandbox sandbox;
    Environment env;
    env.set("SONDREL_CONFIG", nullptr);
    env.set("XDG_CONFIG_HOME", sandbox.path("config").c_str());
    sandbox.mkdir("config");
    sandbox.mkdir("config/sondrel");
    const SettingsFile::Report& none = SettingsFile::LoadIntoEnvironment();
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.notes.empty());
    sandbox.write("config/sondrel/node.env", "SONDREL_DRIVES=C=/srv\n");
    const SettingsFile::Report& older = SettingsFile::LoadIntoEnvironment();
    ASSERT_EQ(older.notes.size(), 1u);
    EXPECT_EQ(older.notes[0], sandbox.path("config/sondrel/node.env") + " is no longer read: rename it to sondrel.conf");
}

TEST(SettingsFileStore, ReplacesTheSettingsLineKeepsTheRestAndTheEnvironmentFollows) {
    Sandbox sandbox;
    Environment env;
    env.set("SONDREL_CONFIG", nullptr);
    env.set("XDG_CONFIG_HOME", sandbox.path("config").c_str());
    env.set("SONDREL_SERVER_INDEX_URL", nullptr);
    std::string why;
    // No folder yet: it is made.
    ASSERT_TRUE(SettingsFile::Store("SONDREL_SERVER_INDEX_URL", "http://a/pelkor/servlist.txt", why)) << why;
    EXPECT_EQ(sandbox.read("config/sondrel/sondrel.conf"), "SONDREL_SERVER_INDEX_URL=http://a/pelkor/servlist.txt\n");
    struct stat st {};
    ASSERT_EQ(::stat(sandbox.path("config/sondrel/sondrel.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Setting("SONDREL_SERVER_INDEX_URL", ""), "http://a/pelkor/servlist.txt");

    sandbox.write("config/sondrel/sondrel.conf",
                  "# mine\nSONDREL_DRIVES=C=/m\nSONDREL_SERVER_INDEX_URL=old\n SONDREL_SERVER_INDEX_URL = older\n");
    ASSERT_TRUE(SettingsFile::Store("SONDREL_SERVER_INDEX_URL", "http://b/pelkor/servlist.txt", why)) << why;
    EXPECT_EQ(sandbox.read("config/sondrel/sondrel.conf"),
              "# mine\nSONDREL_DRIVES=C=/m\nSONDREL_SERVER_INDEX_URL=http://b/pelkor/servlist.txt\n");
    EXPECT_FALSE(SettingsFile::SetOutsideTheFile("SONDREL_SERVER_INDEX_URL"));

    ASSERT_TRUE(SettingsFile::Store("SONDREL_SERVER_INDEX_URL", "", why)) << why;
    EXPECT_EQ(sandbox.read("config/sondrel/sondrel.conf"), "# mine\nSONDREL_DRIVES=C=/m\n");
    EXPECT_EQ(std::getenv("SONDREL_SERVER_INDEX_URL"), nullptr);

    EXPECT_FALSE(SettingsFile::Store("SONDREL_SERVER_INDEX_URL", "two\nlines", why));
    EXPECT_FALSE(SettingsFile::Store("PATH", "/x", why));
    EXPECT_EQ(sandbox.read("config/sondrel/sondrel.conf"), "# mine\nSONDREL_DRIVES=C=/m\n");
}

}  // namespace
