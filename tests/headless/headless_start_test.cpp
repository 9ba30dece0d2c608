#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/program_process.h"
#include "support/sandbox.h"

namespace {

ProgramProcess StartHeadless(const Sandbox& sandbox) {
    return ProgramProcess(ProgramProcess::Built("sondrel"), {"--headless"}, sandbox.folder(),
                          {{"SONDREL_DRIVES", "C=" + sandbox.folder()}});
}

TEST(Headless, LogsItsFolderToTheFileAndStandardErrorAndEndsOnSignals) {
    for (int sig : {SIGINT, SIGTERM}) {
        Sandbox sandbox;
        sandbox.write("Temp/person.txt", "Jonas\n\n\nKaunas\n1\n");
        ProgramProcess p = StartHeadless(sandbox);
        ASSERT_TRUE(p.waitForStderr("current directory is set to: " + sandbox.folder())) << p.err();
        EXPECT_NE(p.err().find("found fixed drive C"), std::string::npos);
        p.signal(sig);
        EXPECT_EQ(p.waitForExit(), 0) << sig;
        EXPECT_NE(sandbox.read("Temp/clilog.txt").find("current directory is set to: " + sandbox.folder()),
                  std::string::npos);
    }
}

TEST(Headless, QuitEndsItCleanlyAndAnUnknownCommandGetsOneLineOfUsage) {
    Sandbox sandbox;
    ProgramProcess p = StartHeadless(sandbox);
    ASSERT_TRUE(p.waitForStderr("current directory is set to: "));
    p.write("frobnicate now\n");
    // The line may arrive in more than one read: wait for its end.
    ASSERT_TRUE(p.waitForStderrLine("usage:")) << p.err();
    const std::string err = p.err();
    const size_t start = err.find("usage:");
    const std::string usageLine = err.substr(start, err.find('\n', start) - start);
    // Every command on that one line, from the first to the last.
    for (const char* command : {"cancel N", "quit", "search TEXT", "user N"})
        EXPECT_NE(usageLine.find(command), std::string::npos) << command << " in " << usageLine;
    p.write("quit\n");
    EXPECT_EQ(p.waitForExit(), 0);
}

TEST(Headless, StartsWithoutATempFolder) {
    Sandbox sandbox(Sandbox::Empty);
    ProgramProcess p = StartHeadless(sandbox);
    ASSERT_TRUE(p.waitForStderr("current directory is set to: " + sandbox.folder()));
    p.write("quit\n");
    EXPECT_EQ(p.waitForExit(), 0);
    EXPECT_FALSE(sandbox.exists("Temp/clilog.txt"));
}

TEST(Headless, NeedsNoneOfTheWindowsLibraries) {
    // What a node box without Qt Widgets or the web engine relies on: none of
    // the window's libraries is loaded into the node.
    Sandbox sandbox;
    sandbox.write("Temp/person.txt", "Jonas\n\n\nKaunas\n1\n");
    ProgramProcess p = StartHeadless(sandbox);
    ASSERT_TRUE(p.waitForStderr("current directory is set to: " + sandbox.folder())) << p.err();
    std::ifstream mapsFile("/proc/" + std::to_string(p.process().processId()) + "/maps");
    const std::string maps((std::istreambuf_iterator<char>(mapsFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(maps.find("libQt6Core"), std::string::npos);
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6WebEngine"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
    p.write("quit\n");
    EXPECT_EQ(p.waitForExit(), 0);
}

TEST(Headless, WithoutTheWindowInstalledTheProgramPointsToTheNode) {
    // sondrel alone, as on a node box: asked for the window, it says what is
    // missing and what does run.
    Sandbox sandbox(Sandbox::Empty);
    const std::string alone = sandbox.path("sondrel");
    std::filesystem::copy_file(ProgramProcess::Built("sondrel"), alone);
    ProgramProcess p(alone, {}, sandbox.folder(), {{"QT_QPA_PLATFORM", "no-such-platform"}, {"DISPLAY", ""}});
    EXPECT_EQ(p.waitForExit(), 2);
    EXPECT_NE(p.err().find("sondrel-window"), std::string::npos) << p.err();
    EXPECT_NE(p.err().find("run sondrel --headless"), std::string::npos) << p.err();
    EXPECT_EQ(p.out(), "");
}

}  // namespace
