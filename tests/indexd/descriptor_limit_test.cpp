// The index server program under a low descriptor limit: its connection
// limits fit inside it, and when descriptors run out all the same it turns
// connections away without spinning, says so, and serves again once they
// are back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/wait.h"
#include "wire_client.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define SONDREL_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SONDREL_SANITIZED 1
#endif

namespace {

// sondrel-indexd started with a descriptor limit, its log in a file.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& args, rlim_t descriptors, const std::string& logPath)
        : logPath_(logPath) {
        std::vector<std::string> argv = {std::string(SONDREL_BINARY_DIR) + "/indexd/sondrel-indexd"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const rlimit limit{descriptors, descriptors};
            ::setrlimit(RLIMIT_NOFILE, &limit);
            const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(log, 2);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
    }
    ~ServerProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_t pid() const { return pid_; }
    bool running() {
        int status = 0;
        return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
    }
    std::string log() const {
        std::ifstream in(logPath_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    // User and system time so far.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string f;
        long long utime = 0, stime = 0;
        for (int i = 3; fields >> f; ++i) {
            if (i == 14) utime = std::stoll(f);
            if (i == 15) {
                stime = std::stoll(f);
                break;
            }
        }
        return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
    }

private:
    pid_t pid_ = -1;
    std::string logPath_;
};

class DescriptorLimit : public ::testing::Test {
protected:
    void SetUp() override { address = TestLoopbackAddress(); }
    void start(rlim_t descriptors) {
        server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--address", address, "--db", sandbox.path("indexd.db"), "--password-hash",
                                     "minimal"},
            descriptors, sandbox.path("indexd.log"));
        ASSERT_TRUE(WaitUntil([&] { return server->logged("listening on"); })) << server->log();
    }
    // A user logs in from an address of its own and gets an answer to a search.
    void expectServed(const std::string& name) {
        SCOPED_TRACE(name);
        const std::string from = TestLoopbackAddress(1);
        WireClient s(address, 1500, from), q(address, 1600, from);
        ASSERT_EQ(s.logIn(name, "pw").value_or("(none)"), "USER OK");
        q.sendLine("230 SEARCH|NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|" + name + "|");
        EXPECT_TRUE(q.readBlock());
    }

    Sandbox sandbox;
    std::string address;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(DescriptorLimit, TheLimitsFitInsideItAndOneAddressCannotHoldThemAll) {
    start(128);
    EXPECT_TRUE(server->logged("descriptor limit 128")) << server->log();
    // One address opens as many connections as it can to every port.
    const std::string attacker = TestLoopbackAddress(100);
    std::vector<std::unique_ptr<WireClient>> held;
    for (int port : {8080, 1500, 1600})
        for (int i = 0; i < 60; ++i) held.push_back(std::make_unique<WireClient>(address, port, attacker));
    expectServed("jonas");
    // Those past the limits were turned away: closed by the server.
    size_t last = 0;
    EXPECT_TRUE(WaitUntil([&] {
        size_t closed = 0;
        for (auto& c : held) closed += c->waitForClose(20) ? 1 : 0;
        last = closed;
        return closed >= 100;
    })) << last
        << server->log();
    EXPECT_TRUE(server->running());
}

TEST_F(DescriptorLimit, OutOfDescriptorsTheServerTurnsConnectionsAwayWithoutSpinning) {
#ifdef SONDREL_SANITIZED
    // The sanitizers' own checks open descriptors (a pipe to probe memory)
    // and end the program when they cannot: out of descriptors, the
    // sanitized server is stopped by its checker, not by its code.
    GTEST_SKIP() << "needs descriptors the sanitizers would take";
#endif
    start(128);
    // Served once while it had descriptors.
    {
        WireClient web(address, 8080);
        web.send("GET /pelkor/servlist.txt HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_NE(web.readAll().find(" 200 OK"), std::string::npos);
    }
    // Fewer descriptors than its limits were made for, as if something
    // else had taken them.
    const rlimit low{24, 128};
    ASSERT_EQ(::prlimit(server->pid(), RLIMIT_NOFILE, &low, nullptr), 0);
    std::vector<std::unique_ptr<WireClient>> held;
    for (int i = 0; i < 40; ++i)
        held.push_back(std::make_unique<WireClient>(address, 8080, TestLoopbackAddress(100 + i)));
    EXPECT_TRUE(WaitUntil([&] { return server->logged("out of file descriptors"); })) << server->log();
    // Turned away, not left waiting: a loop that spun on them would use a
    // whole core.
    const double before = server->cpuSeconds();
    RunEventsFor(1000);
    EXPECT_LT(server->cpuSeconds() - before, 0.5);
    EXPECT_TRUE(server->running());
    // Once the descriptors are back, everybody is served again.
    held.clear();
    const rlimit back{128, 128};
    ASSERT_EQ(::prlimit(server->pid(), RLIMIT_NOFILE, &back, nullptr), 0) << std::strerror(errno) << server->log();
    expectServed("jonas");
}

}  // namespace
