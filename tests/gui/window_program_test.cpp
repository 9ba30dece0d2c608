// `sondrel` with no mode opens the window: the window is a program of its own
// (sondrel-window) that takes the place of `sondrel`.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "support/loopback.h"
#include "support/program_process.h"
#include "support/sandbox.h"
#include "support/scripted_tcp_server.h"
#include "support/wait.h"

namespace {

std::string ReadProc(long pid, const char* what) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + what);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(WindowProgram, SondrelWithoutAModeBecomesTheWindow) {
    Sandbox sandbox;
    sandbox.write("Temp/person.txt", "Jonas\n\n\nKaunas\n1\n");
    ProgramProcess p(ProgramProcess::Built("sondrel"), {}, sandbox.folder(),
                     {{"QT_QPA_PLATFORM", "offscreen"},
                      {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                      {"SONDREL_DRIVES", "C=" + sandbox.folder()},
                      {"SONDREL_SERVER_INDEX_URL", "http://127.0.0.1:9/pelkor/servlist.txt"}});
    const long pid = p.process().processId();
    // The same process, now the window's program, with the window's libraries
    // and the program started in its folder.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return sandbox.read("Temp/clilog.txt").find("current directory is set to: " + sandbox.folder()) !=
                   std::string::npos;
        },
        30000))
        << p.err();
    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename(), "sondrel-window");
    EXPECT_NE(ReadProc(pid, "maps").find("libQt6Widgets"), std::string::npos);
    p.signal(SIGTERM);
    p.waitForExit();
}

class OneProgramPerFolder : public ::testing::Test {
protected:
    void SetUp() override { sandbox.write("Temp/person.txt", "Jonas\n\n\nKaunas\n1\n"); }

    std::unique_ptr<ProgramProcess> Start(std::vector<std::string> args = {}) {
        return std::make_unique<ProgramProcess>(
            ProgramProcess::Built("sondrel"), args, sandbox.folder(),
            std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "offscreen"},
                                               {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                                               {"SONDREL_DRIVES", "C=" + sandbox.path("music")},
                                               {"XDG_CONFIG_HOME", sandbox.path("config")},
                                               {"SONDREL_SERVER_INDEX_URL", "http://127.0.0.1:9/pelkor/servlist.txt"}});
    }
    bool Holds(const ProgramProcess& p, const char* kind) {
        const std::string held = std::to_string(const_cast<ProgramProcess&>(p).process().processId()) + " " + kind;
        return WaitUntil([&] { return sandbox.read("Temp/sondrel.lock").rfind(held, 0) == 0; }, 30000);
    }

    Sandbox sandbox;
};

TEST_F(OneProgramPerFolder, ASecondWindowBringsTheFirstForwardAndEnds) {
    auto first = Start();
    ASSERT_TRUE(Holds(*first, "window")) << first->err();
    auto second = Start();
    EXPECT_EQ(second->waitForExit(30000), 0) << second->err();
    EXPECT_NE(second->err().find("Sondrel already runs in " + sandbox.folder() + " (pid " +
                                 std::to_string(first->process().processId()) + "); its window is brought forward"),
              std::string::npos)
        << second->err();
    EXPECT_TRUE(WaitUntil(
        [&] {
            return sandbox.read("Temp/clilog.txt")
                       .find("Another start in this folder: the window is brought forward") != std::string::npos;
        },
        30000));
    EXPECT_EQ(first->process().state(), QProcess::Running);
    first->signal(SIGTERM);
    first->waitForExit();
}

TEST_F(OneProgramPerFolder, AWindowAndANodeKeepEachOtherOut) {
    {
        auto node = Start({"--headless"});
        ASSERT_TRUE(Holds(*node, "node")) << node->err();
        auto window = Start();
        // The window names the node (and shows a message box saying so).
        EXPECT_TRUE(window->waitForStderr("Sondrel already runs in " + sandbox.folder() + " (node, pid " +
                                              std::to_string(node->process().processId()) + ")",
                                          30000))
            << window->err();
        window->signal(SIGTERM);
        window->waitForExit();
        node->signal(SIGTERM);
        EXPECT_EQ(node->waitForExit(), 0);
    }
    auto window = Start();
    ASSERT_TRUE(Holds(*window, "window")) << window->err();
    auto node = Start({"--headless"});
    EXPECT_EQ(node->waitForExit(30000), 75) << node->err();
    EXPECT_NE(node->err().find("another sondrel (window, pid " + std::to_string(window->process().processId()) + ")"),
              std::string::npos)
        << node->err();
    window->signal(SIGTERM);
    window->waitForExit();
}

}  // namespace

namespace {

TEST(WindowProgram, TheWindowTakesTheSettingsFileAndTheEnvironmentWins) {
    Sandbox sandbox;
    sandbox.write("Temp/person.txt", "Jonas\n\n\nKaunas\n1\n");
    sandbox.write("Temp/mymp3.dat", "");  // no scan
    // The server index of the file is where the window looks for servers.
    ScriptedTcpServer index(TestLoopbackAddress(100), 0, [](ScriptedConnection& c) {
        c.readUntil("\r\n\r\n");
        c.send("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    });
    ASSERT_TRUE(index.listening());
    sandbox.write("sondrel.conf", "SONDREL_SERVER_INDEX_URL=" + index.url("/from-the-file/servlist.txt") +
                                      "\nSONDREL_DRIVES=C=" + sandbox.folder() + "\n");
    ProgramProcess p(ProgramProcess::Built("sondrel"), {}, sandbox.folder(),
                     {{"QT_QPA_PLATFORM", "offscreen"},
                      {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                      {"SONDREL_CONFIG", sandbox.path("sondrel.conf")},
                      {"SONDREL_DRIVES", "C=" + sandbox.path("Temp")}});
    const std::string said = "Settings file " + sandbox.path("sondrel.conf") +
                             ": 1 setting taken; set in the environment, which wins: SONDREL_DRIVES";
    ASSERT_TRUE(WaitUntil([&] { return sandbox.read("Temp/clilog.txt").find(said) != std::string::npos; }, 30000))
        << p.err() << sandbox.read("Temp/clilog.txt");
    // Ten seconds after start the server list is fetched from there.
    ASSERT_TRUE(WaitUntil([&] { return !index.received().empty(); }, 30000)) << sandbox.read("Temp/clilog.txt");
    EXPECT_EQ(index.received()[0].rfind("GET /from-the-file/servlist.txt HTTP/1.", 0), 0u) << index.received()[0];
    p.signal(SIGTERM);
    p.waitForExit();
}

}  // namespace
