// `cmake --install` to a prefix of the test's own, as a packager or a user
// without root does it: every unit, the desktop entry and its launcher name
// the programs where that install put them, and they start from there.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "support/loopback.h"
#include "support/program_process.h"
#include "support/sandbox.h"
#include "support/scripted_index_server.h"
#include "support/web_server.h"

namespace {

namespace fs = std::filesystem;

struct Finished {
    int status;
    std::string output;
};

Finished RunProgram(const std::string& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(program), args);
    if (!p.waitForStarted(10000)) return {-1, program + " did not start"};
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll().toStdString()};
}

std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The values of every line "Key=..." of a unit or desktop entry.
std::vector<std::string> Values(const std::string& text, const std::string& key) {
    std::vector<std::string> values;
    const std::regex line("^" + key + "=(.*)$", std::regex::multiline);
    for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i) values.push_back((*i)[1]);
    return values;
}

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "sondrel-prefix-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // A prefix with a blank in it, as a packager's staging folder may be.
        prefix_ = pattern + "/opt/my sondrel";
        install_ = RunProgram(SONDREL_CMAKE_COMMAND,
                              {"--install", SONDREL_BINARY_DIR, "--prefix", QString::fromStdString(prefix_)});
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(fs::path(prefix_).parent_path().parent_path(), ignored);
    }
    void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.output; }

    static std::string prefix_;
    static Finished install_;
};
std::string Installed::prefix_;
Finished Installed::install_;

TEST_F(Installed, EveryUnitRunsTheProgramsOfThisPrefixAndTheServiceManagerAcceptsIt) {
    const std::pair<const char*, const char*> units[] = {
        {"lib/systemd/user/sondrel-node.service", "/bin/sondrel\" --headless"},
        {"lib/systemd/system/sondrel-indexd.service", "/bin/sondrel-indexd\" --db"},
        {"lib/systemd/system/sondrel-ftpd.service", "/bin/sondrel-ftpd\" --root"}};
    for (const auto& [unit, command] : units) {
        const std::string text = Read(prefix_ + "/" + unit);
        const std::vector<std::string> starts = Values(text, "ExecStart");
        ASSERT_EQ(starts.size(), 1u) << unit;
        // Quoted: the prefix has a blank.
        EXPECT_EQ(starts[0].rfind("\"" + prefix_ + command, 0), 0u) << unit << ": " << starts[0];
        EXPECT_EQ(text.find("/usr/local"), std::string::npos) << unit;
        if (fs::exists("/usr/bin/systemd-analyze") || fs::exists("/bin/systemd-analyze")) {
            // It also checks that each command is there and can be run.
            const Finished verify =
                RunProgram("systemd-analyze", {"verify", QString::fromStdString(prefix_ + "/" + unit)});
            EXPECT_EQ(verify.status, 0) << unit << ": " << verify.output;
        }
    }
}

TEST_F(Installed, TheNodeUnitCanMakeItsFolderOnTheFirstStartAndReadsNoFileOfItsOwn) {
    const std::string text = Read(prefix_ + "/lib/systemd/user/sondrel-node.service");
    // A folder missing at the start must not stop the unit before it is made,
    // and making it must not meet the read-only home.
    EXPECT_EQ(Values(text, "ReadWritePaths"), std::vector<std::string>{"-%h/Sondrel"});
    EXPECT_EQ(Values(text, "WorkingDirectory"), std::vector<std::string>{"-%h/Sondrel"});
    EXPECT_EQ(Values(text, "ExecStartPre"),
              std::vector<std::string>{"+/bin/mkdir -p %h/Sondrel/Temp %h/Sondrel/Downloaded/Temp"});
    EXPECT_TRUE(Values(text, "EnvironmentFile").empty());  // the node reads sondrel.conf itself
    EXPECT_NE(text.find("loginctl enable-linger"), std::string::npos);
}

TEST_F(Installed, TheDesktopEntryIsValidAndStartsTheLauncherOfThisPrefixWhichStartsSondrelFromIt) {
    if (!fs::exists(std::string(SONDREL_BINARY_DIR) + "/sondrel-window")) GTEST_SKIP() << "built without the window";
    const std::string entry = prefix_ + "/share/applications/sondrel.desktop";
    const Finished validate = RunProgram("desktop-file-validate", {QString::fromStdString(entry)});
    EXPECT_EQ(validate.status, 0) << validate.output;
    EXPECT_EQ(validate.output, "");  // not even a hint
    const std::string launcher = prefix_ + "/libexec/sondrel/sondrel-desktop-launch";
    EXPECT_EQ(Values(Read(entry), "Exec"), std::vector<std::string>{"\"" + launcher + "\""});
    const std::string script = Read(launcher);
    EXPECT_NE(script.find("exec \"" + prefix_ + "/bin/sondrel\" \"$@\""), std::string::npos) << script;
    struct stat st {};
    ASSERT_EQ(::stat(launcher.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_TRUE(fs::exists(prefix_ + "/libexec/sondrel/sondrel-window"));
}

TEST(Install, APrefixThatTheUnitsCouldNotNameIsRefused) {
    std::string pattern = (fs::temp_directory_path() / "sondrel-prefix-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string prefix = pattern + "/100%";
    const Finished install = RunProgram(SONDREL_CMAKE_COMMAND,
                                        {"--install", SONDREL_BINARY_DIR, "--prefix", QString::fromStdString(prefix)});
    EXPECT_NE(install.status, 0);
    EXPECT_NE(install.output.find("the units and the desktop entry cannot name"), std::string::npos) << install.output;
    EXPECT_FALSE(fs::exists(prefix));  // nothing was written
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}

// The launcher, as the menu starts it: no variable of Sondrel's own in the
// environment, everything from the user's settings file.
TEST_F(Installed, TheLauncherTakesItsFolderAndEverySettingFromTheSettingsFile) {
    if (!fs::exists(std::string(SONDREL_BINARY_DIR) + "/sondrel-window")) GTEST_SKIP() << "built without the window";
    Sandbox sandbox;
    ScriptedIndexServer server(TestLoopbackAddress(1), true);
    ASSERT_TRUE(server.listening());
    sandbox.write("www/pelkor/servlist.txt", "Pelkor\nKaunas\n" + server.address() + "\n");
    WebServer web(TestLoopbackAddress(100), sandbox.path("www"));
    ASSERT_TRUE(web.running());
    sandbox.mkdir("home");
    sandbox.mkdir("music");
    const std::string folder = sandbox.path("home/Mano Sondrel");
    sandbox.mkdir("home/.config");
    sandbox.mkdir("home/.config/sondrel");
    sandbox.write("home/.config/sondrel/sondrel.conf",
                  "# from the friend's note\n"
                  "SONDREL_FOLDER=\"" +
                      folder +
                      "\"\r\n"
                      "SONDREL_SERVER_INDEX_URL=" +
                      web.url("/pelkor/servlist.txt") + "\nSONDREL_DRIVES = C=" + sandbox.path("music") + "\n");
    fs::create_directories(folder + "/Temp");
    sandbox.write("home/Mano Sondrel/Temp/person.txt", "Jonas\n\njonas-pw\nKaunas\n1\n");

    ProgramProcess node(prefix_ + "/libexec/sondrel/sondrel-desktop-launch", {"--headless"}, sandbox.folder(),
                        {{"HOME", sandbox.path("home")}, {"XDG_CONFIG_HOME", ""}, {"SONDREL_CONFIG", ""}});
    ASSERT_TRUE(node.waitForStderr("current directory is set to: " + folder, 30000)) << node.err();
    EXPECT_TRUE(fs::is_directory(folder + "/Downloaded/Temp"));
    ASSERT_TRUE(node.waitForStderr("Chat page: ", 30000)) << node.err();
    EXPECT_EQ(server.connections(ScriptedIndexServer::Session), 1);
    node.signal(SIGTERM);
    EXPECT_EQ(node.waitForExit(), 0) << node.err();
}

}  // namespace
