#include "support/program_process.h"
#include "support/sandbox.h"

#include <csignal>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(p.waitForStderr("usage:"));
    const std::string err = p.err();
    const std::string usageLine = err.substr(err.find("usage:"));
    EXPECT_EQ(std::count(usageLine.begin(), usageLine.end(), '\n'), 1) << usageLine;
    EXPECT_NE(usageLine.find("quit"), std::string::npos);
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

}  // namespace
