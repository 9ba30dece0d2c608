// The options every executable answers as a service manager and a user
// expect: --help and --version on standard output with status 0, an unknown
// option named in an error.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "support/program_process.h"
#include "support/sandbox.h"

namespace {

struct Executable {
    std::string path, name;
};

std::vector<Executable> Executables() {
    std::vector<Executable> all{{"sondrel", "sondrel"}, {"sondrel-tool", "sondrel-tool"}};
    for (const Executable& e : {Executable{"indexd/sondrel-indexd", "sondrel-indexd"},
                                Executable{"sondrel-window", "sondrel-window"}})
        if (QFileInfo::exists(QString::fromStdString(ProgramProcess::Built(e.path)))) all.push_back(e);
    return all;
}

// A platform that does not exist: a program that tried to open a window would abort.
const std::map<std::string, std::string> kNoWindow{{"QT_QPA_PLATFORM", "no-such-platform"}, {"DISPLAY", ""}};

TEST(CommandLine, HelpAndVersionGoToStandardOutputWithStatusZero) {
    Sandbox sandbox;
    for (const Executable& e : Executables()) {
        ProgramProcess help(ProgramProcess::Built(e.path), {"--help"}, sandbox.folder(), kNoWindow);
        EXPECT_EQ(help.waitForExit(), 0) << e.name << help.err();
        EXPECT_EQ(help.out().rfind("usage: " + e.name, 0), 0u) << e.name << help.out();
        EXPECT_EQ(help.err(), "") << e.name;

        ProgramProcess version(ProgramProcess::Built(e.path), {"--version"}, sandbox.folder(), kNoWindow);
        EXPECT_EQ(version.waitForExit(), 0) << e.name;
        EXPECT_EQ(version.out(), e.name + " 1.0\nprotocol version 011\n");
        EXPECT_EQ(version.err(), "") << e.name;
    }
    EXPECT_FALSE(sandbox.exists("Temp/clilog.txt"));
}

// A user who asks the program learns where its settings live, not only
// their names.
TEST(CommandLine, SondrelsHelpSaysWhereTheSettingsLive) {
    Sandbox sandbox;
    ProgramProcess help(ProgramProcess::Built("sondrel"), {"--help"}, sandbox.folder(), kNoWindow);
    ASSERT_EQ(help.waitForExit(), 0) << help.err();
    EXPECT_NE(help.out().find("~/.config/sondrel/sondrel.conf"), std::string::npos) << help.out();
    EXPECT_NE(help.out().find("SONDREL_CONFIG"), std::string::npos) << help.out();
    EXPECT_NE(help.out().find("SONDREL_LANGUAGE"), std::string::npos) << help.out();
}

TEST(CommandLine, AnUnknownOptionIsAnErrorThatNamesIt) {
    Sandbox sandbox;
    for (const Executable& e : Executables()) {
        ProgramProcess p(ProgramProcess::Built(e.path), {"--frobnicate"}, sandbox.folder(), kNoWindow);
        EXPECT_EQ(p.waitForExit(), 2) << e.name;
        EXPECT_NE(p.err().find("unknown option --frobnicate"), std::string::npos) << e.name << p.err();
        EXPECT_EQ(p.out(), "") << e.name;
    }
}

TEST(CommandLine, ParsesTheModesAndRefusesWhatIsIncomplete) {
    using M = CommandLine;
    const struct {
        std::vector<std::string> args;
        M::Mode mode;
        std::string error;
    } cases[] = {
        {{}, M::Window, ""},
        {{"--headless"}, M::Headless, ""},
        {{"--headless", "--control", "/run/s"}, M::Headless, ""},
        {{"--send", "/run/s", "search", "Antis"}, M::Send, ""},
        {{"--headless", "--help"}, M::Help, ""},
        {{"--version", "--bogus"}, M::Version, ""},
        {{"--control", "/run/s"}, M::Error, "--control needs --headless"},
        {{"--headless", "--control"}, M::Error, "--control needs a socket path"},
        {{"--send", "/run/s"}, M::Error, "--send needs a command after the socket path"},
        {{"-x"}, M::Error, "unknown option -x"},
        {{"music"}, M::Error, "unknown option music"},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.mode, c.mode) << c.args.size();
        EXPECT_EQ(parsed.error, c.error);
    }
    const CommandLine send = ParseCommandLine({"--send", "/run/s", "search", "Antis", "Zuvedra"});
    EXPECT_EQ(send.sendPath, "/run/s");
    EXPECT_EQ(send.sendWords, (std::vector<std::string>{"search", "Antis", "Zuvedra"}));
    EXPECT_EQ(ParseCommandLine({"--headless", "--control", "/run/s"}).controlPath, "/run/s");
}

}  // namespace
