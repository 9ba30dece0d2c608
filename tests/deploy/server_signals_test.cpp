// The two servers a host runs, as a terminal or a log rotator treats them:
// SIGHUP leaves them running with their log reopened, SIGTERM stops them
// with a line saying why, and their command-line errors are one line that
// starts with the program's name.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "support/loopback.h"
#include "support/program_process.h"
#include "support/sandbox.h"
#include "support/wait.h"

namespace {

const std::string kFtpd = std::string(SONDREL_SOURCE_DIR) + "/deploy/sondrel-ftpd";

struct Server {
    std::string name, log;
    std::function<std::unique_ptr<ProgramProcess>(const Sandbox&, const std::string& address)> start;
};

std::unique_ptr<ProgramProcess> IndexServer(const Sandbox& box, const std::string& address,
                                            const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--address", address,           "--db",   box.path("indexd.db"), "--http-port",
                                     "0",         "--password-hash", "minimal"};
    args.insert(args.end(), more.begin(), more.end());
    return std::make_unique<ProgramProcess>(ProgramProcess::Built("indexd/sondrel-indexd"), args, box.folder());
}

std::unique_ptr<ProgramProcess> FtpServer(const Sandbox& box, const std::string& address,
                                          const std::vector<std::string>& more = {}) {
    box.mkdir("ftp");
    std::vector<std::string> args = {kFtpd, "--address", address, "--port", "2121", "--root", box.path("ftp")};
    args.insert(args.end(), more.begin(), more.end());
    return std::make_unique<ProgramProcess>("/usr/bin/python3", args, box.folder());
}

const Server kServers[] = {
    {"sondrel-indexd", "indexd.log",
     [](const Sandbox& box, const std::string& a) {
         return IndexServer(box, a, {"--log", box.path("indexd.log")});
     }},
    {"sondrel-ftpd", "ftpd.log",
     [](const Sandbox& box, const std::string& a) {
         return FtpServer(box, a, {"--log", box.path("ftpd.log")});
     }},
};

class ServerSignals : public ::testing::TestWithParam<Server> {};

TEST_P(ServerSignals, HupReopensTheLogAndTermStopsWithAReason) {
    const Server& s = GetParam();
    Sandbox box;
    auto server = s.start(box, TestLoopbackAddress());
    ASSERT_TRUE(WaitUntil(
        [&] {
            return box.read(s.log).find("listening on") != std::string::npos ||
                   box.read(s.log).find("serving") != std::string::npos;
        },
        20000))
        << server->err();
    // A log rotator moves the file away and says HUP.
    ASSERT_EQ(std::rename(box.path(s.log).c_str(), box.path(s.log + ".1").c_str()), 0);
    server->signal(SIGHUP);
    EXPECT_TRUE(WaitUntil([&] { return box.read(s.log).find("SIGHUP: log reopened") != std::string::npos; }))
        << server->err();
    server->signal(SIGHUP);  // and once more: still there
    EXPECT_TRUE(WaitUntil([&] {
        const std::string log = box.read(s.log);
        return log.find("SIGHUP") != log.rfind("SIGHUP");
    }));
    EXPECT_EQ(server->process().state(), QProcess::Running);
    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(), 0) << server->err();
    EXPECT_NE(box.read(s.log).find("stopping: SIGTERM received"), std::string::npos) << box.read(s.log);
    EXPECT_EQ(box.read(s.log + ".1").find("SIGHUP"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothServers, ServerSignals, ::testing::ValuesIn(kServers),
                         [](const auto& info) { return info.param.name == "sondrel-indexd" ? "Index" : "Ftp"; });

TEST(ServerSignals, WithoutALogFileHupIsSaidOnStandardErrorAndTheServerGoesOn) {
    Sandbox box;
    auto server = IndexServer(box, TestLoopbackAddress());
    ASSERT_TRUE(server->waitForStderr("listening on", 20000)) << server->err();
    server->signal(SIGHUP);
    EXPECT_TRUE(server->waitForStderr("SIGHUP: going on")) << server->err();
    server->signal(SIGINT);
    EXPECT_EQ(server->waitForExit(), 0);
    EXPECT_NE(server->err().find("stopping: SIGINT received"), std::string::npos) << server->err();
}

TEST(ServerErrors, AreOneLineThatStartsWithTheProgramsName) {
    Sandbox box;
    const std::string address = TestLoopbackAddress();
    struct Case {
        std::unique_ptr<ProgramProcess> program;
        int status;
        std::string first;
    };
    std::vector<Case> cases;
    cases.push_back({IndexServer(box, address, {"--bogus"}), 2, "sondrel-indexd: unknown option --bogus"});
    cases.push_back({IndexServer(box, address, {"--db-budget"}), 2, "sondrel-indexd: --db-budget needs a value"});
    cases.push_back({FtpServer(box, address, {"--bogus"}), 2, "sondrel-ftpd: unknown option --bogus"});
    cases.push_back({std::make_unique<ProgramProcess>("/usr/bin/python3",
                                                      std::vector<std::string>{kFtpd, "--root", "x"}, box.folder()),
                     2, "sondrel-ftpd: --address is required"});
    for (Case& c : cases) {
        EXPECT_EQ(c.program->waitForExit(), c.status) << c.first;
        const std::string err = c.program->err();
        EXPECT_EQ(err.substr(0, err.find('\n')), c.first);
    }
    // A port that is taken: one line, no traceback.
    auto first = FtpServer(box, address);
    ASSERT_TRUE(first->waitForStderr("serving", 20000)) << first->err();
    auto second = FtpServer(box, address);
    EXPECT_EQ(second->waitForExit(), 1);
    const std::string err = second->err();
    EXPECT_EQ(err.rfind("sondrel-ftpd: cannot listen on " + address + ":2121: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.find("Traceback"), std::string::npos);
    first->signal(SIGTERM);
    EXPECT_EQ(first->waitForExit(), 0);
}

}  // namespace
