// `sondrel` with no mode opens the window: the window is a program of its own
// (sondrel-window) that takes the place of `sondrel`.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/program_process.h"
#include "support/sandbox.h"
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

}  // namespace
