// The always-on node as a service manager and an operator meet it: its exit
// statuses, and its control socket driven by `sondrel --send`.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "headless/connect_retry.h"
#include "support/loopback.h"
#include "support/program_process.h"
#include "support/sandbox.h"
#include "support/scripted_index_server.h"
#include "support/wait.h"
#include "support/web_server.h"

namespace {

using S = ScriptedIndexServer;

class Node : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ScriptedIndexServer>(TestLoopbackAddress(1), true);
        ASSERT_TRUE(server->listening());
        sandbox.write("www/pelkor/servlist.txt", "Pelkor\nKaunas\n" + server->address() + "\n");
        web = std::make_unique<WebServer>(TestLoopbackAddress(100), sandbox.path("www"));
        ASSERT_TRUE(web->running());
        sandbox.write("Temp/person.txt", "Jonas\n\njonas-pw\nKaunas\n1\n");
        sandbox.mkdir("music");
    }

    std::unique_ptr<ProgramProcess> StartNode(std::vector<std::string> args = {}, std::string folder = {}) {
        args.insert(args.begin(), "--headless");
        return std::make_unique<ProgramProcess>(
            ProgramProcess::Built("sondrel"), args, folder.empty() ? sandbox.folder() : folder,
            std::map<std::string, std::string>{{"SONDREL_SERVER_INDEX_URL", web->url("/pelkor/servlist.txt")},
                                               {"SONDREL_DRIVES", "C=" + sandbox.path("music")}});
    }

    struct Answer {
        int status;
        std::string out, err;
    };
    Answer Send(const std::vector<std::string>& command) {
        std::vector<std::string> args{"--send", socket()};
        args.insert(args.end(), command.begin(), command.end());
        ProgramProcess p(ProgramProcess::Built("sondrel"), args, sandbox.folder());
        const int status = p.waitForExit(100000);
        return {status, p.out(), p.err()};
    }
    std::string socket() const { return sandbox.path("node.sock"); }

    Sandbox sandbox;
    std::unique_ptr<ScriptedIndexServer> server;
    std::unique_ptr<WebServer> web;
};

TEST_F(Node, ARefusedPasswordEndsItWithItsOwnStatusAndOneLine) {
    server->configure([](S::Script& s) { s.loginAnswer = "USER DENIED the password is wrong"; });
    auto node = StartNode();
    EXPECT_EQ(node->waitForExit(60000), NodeExit::PasswordRefused) << node->err();
    const std::string err = node->err();
    const std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
    EXPECT_EQ(last, "sondrel: the server refused the password of this user (Temp/person.txt)\n");
}

TEST_F(Node, TheSettingsFileGivesItsSettingsAndTheEnvironmentWins) {
    sandbox.write("sondrel.conf", "# the friends' server\nSONDREL_SERVER_INDEX_URL=" +
                                      web->url("/pelkor/servlist.txt") + "\nSONDREL_DRIVES=C=" + sandbox.path("music") +
                                      "\nSONDREL_CHAT_URL=http://127.0.0.1:9/from-the-file\n");
    ProgramProcess node(ProgramProcess::Built("sondrel"), {"--headless"}, sandbox.folder(),
                        {{"SONDREL_CONFIG", sandbox.path("sondrel.conf")},
                         {"SONDREL_CHAT_URL", "http://127.0.0.1:9/from-the-environment"}});
    ASSERT_TRUE(node.waitForStderr("Chat page: http://127.0.0.1:9/from-the-environment?nick=Jonas", 30000))
        << node.err();
    EXPECT_NE(node.err().find("Settings file " + sandbox.path("sondrel.conf") +
                              ": 2 settings taken; set in the environment, which wins: SONDREL_CHAT_URL"),
              std::string::npos)
        << node.err();
    EXPECT_EQ(server->connections(S::Session), 1);
    node.signal(SIGTERM);
    EXPECT_EQ(node.waitForExit(), 0);
}

TEST_F(Node, TakenOverByTheSameNameElsewhereItEndsSayingWhatHappenedAndWhatToDo) {
    auto node = StartNode();
    ASSERT_TRUE(node->waitForStderr("Chat page: ", 30000)) << node->err();
    // What the index server tells the older session when the name logs in again elsewhere.
    server->sendLine(S::Session, "404 Prisijungta-kitur (this name logged in from another computer)");
    EXPECT_EQ(node->waitForExit(30000), NodeExit::ServerMessage) << node->err();
    const std::string err = node->err();
    const std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
    EXPECT_EQ(last,
              "sondrel: the user Jonas logged in to the server from another computer, so the server ended this node's "
              "session (\"Prisijungta-kitur\"); the node stopped rather than take the name back. Stop the other "
              "client, or give this node a user name of its own in Temp/person.txt, then start it again\n");
}

TEST_F(Node, SendDrivesItThroughTheControlSocket) {
    server->configure([this](S::Script& s) {
        s.searchResult = server->address() + "|Ona|Antis|Zuvedra|NULL|1989|128|4096|NULL|zuvedra.mp3\r\n";
    });
    auto node = StartNode({"--control", socket()});
    ASSERT_TRUE(node->waitForStderr("Control socket: " + socket())) << node->err();
    struct stat st {};
    ASSERT_EQ(::stat(socket().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Answer early = Send({"search", "antis"});
    EXPECT_EQ(early.status, 1);
    EXPECT_EQ(early.err, "search: not connected to a server\n");
    Answer bad = Send({"frobnicate"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind("usage:", 0), 0u) << bad.err;

    ASSERT_TRUE(server->waitForLine(S::Session, "230 DOWNLOADLIST", 60000)) << node->err();
    ASSERT_TRUE(node->waitForStderr("download list received")) << node->err();
    Answer status = Send({"status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out, "session: connected to Pelkor (" + server->address() + "), FTP server " + server->address() +
                              "\nshared list: 0 / 0 sent\ntransfers running: 0 downloads, 0 uploads\n");

    Answer search = Send({"search", "antis"});
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_EQ(search.out, "search: 1 result\n");
    EXPECT_EQ(Send({"results"}).out, "1|Ona|Antis|Zuvedra||1989|128|4096||zuvedra.mp3\n");
    EXPECT_EQ(Send({"uploads"}).out, "no uploads\n");
    Answer download = Send({"download", "1"});
    EXPECT_EQ(download.out, "download: queued zuvedra.mp3 (4096 bytes) of Ona as download 0\n") << download.err;
    ASSERT_TRUE(server->waitForLine(S::Session, "230 REQUEST\\|INSERT\\|Jonas\\|Ona\\|zuvedra.mp3.*", 20000));
    EXPECT_EQ(Send({"transfers"}).out.rfind("download|0|Ona|zuvedra.mp3|", 0), 0u);

    Answer off = Send({"disconnect"});
    EXPECT_EQ(off.out, "disconnect: disconnected from Pelkor (" + server->address() + ")\n");
    EXPECT_EQ(Send({"status"}).out.rfind("session: not connected (disconnected by command)\n", 0), 0u);
    EXPECT_EQ(Send({"connect"}).out, "connect: choosing a server from the server index\n");
    ASSERT_TRUE(WaitUntil([&] { return Send({"status"}).out.rfind("session: connected to Pelkor", 0) == 0; }, 30000))
        << node->err();
    EXPECT_EQ(Send({"connect"}).status, 1);  // already connected

    EXPECT_EQ(Send({"quit"}).out, "quit: ending\n");
    EXPECT_EQ(node->waitForExit(), 0);
    EXPECT_FALSE(sandbox.exists("node.sock"));
    EXPECT_EQ(Send({"status"}).status, 69);  // nobody answers there any more
}

TEST_F(Node, SighupReopensTheLogsAndLeavesItRunning) {
    auto node = StartNode();
    ASSERT_TRUE(node->waitForStderr("current directory is set to: ")) << node->err();
    // A log rotator moves the log away, then tells the node.
    ASSERT_EQ(::rename(sandbox.path("Temp/clilog.txt").c_str(), sandbox.path("Temp/clilog.txt.moved").c_str()), 0);
    node->signal(SIGHUP);
    ASSERT_TRUE(node->waitForStderr("SIGHUP: the log files are reopened")) << node->err();
    EXPECT_NE(sandbox.read("Temp/clilog.txt").find("SIGHUP: the log files are reopened"), std::string::npos);
    EXPECT_NE(sandbox.read("Temp/clilog.txt.moved").find("current directory is set to: "), std::string::npos);
    node->write("quit\n");
    EXPECT_EQ(node->waitForExit(), 0);
}

TEST_F(Node, AControlConnectionThatBreaksTheBoundsIsClosedAndOthersGoOn) {
    auto node = StartNode({"--control", socket()});
    ASSERT_TRUE(node->waitForStderr("Control socket: " + socket())) << node->err();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket().c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A line past 8 KiB that never ends: the node hangs up.
    const std::string endless(64 * 1024, 'x');
    ::send(fd, endless.data(), endless.size(), MSG_NOSIGNAL);
    const timeval limit{15, 0};  // a node that kept it open fails the test, not the run
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char byte;
    errno = 0;
    EXPECT_LE(::recv(fd, &byte, 1, 0), 0);  // closed (reset, when unread bytes were left)
    EXPECT_NE(errno, EAGAIN);
    ::close(fd);
    const Answer help = Send({"help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage:", 0), 0u);
}

TEST_F(Node, AControlSocketOfALiveNodeIsNotTakenOver) {
    auto first = StartNode({"--control", socket()});
    ASSERT_TRUE(first->waitForStderr("Control socket: " + socket())) << first->err();
    // A node of another program folder, told the same socket.
    Sandbox other;
    other.write("Temp/person.txt", "Ona\n\nona-pw\nVilnius\n0\n");
    auto second = StartNode({"--control", socket()}, other.folder());
    EXPECT_EQ(second->waitForExit(), NodeExit::ControlSocket);
    EXPECT_NE(second->err().find("another node answers on " + socket()), std::string::npos) << second->err();
    EXPECT_EQ(Send({"help"}).status, 0);  // the first still answers
}

TEST_F(Node, ASecondNodeInTheSameFolderStepsBackAndTheFirstGoesOn) {
    auto first = StartNode({"--control", socket()});
    ASSERT_TRUE(first->waitForStderr("Control socket: " + socket())) << first->err();
    auto second = StartNode();
    EXPECT_EQ(second->waitForExit(), NodeExit::FolderInUse);
    EXPECT_NE(second->err().find("another sondrel (node, pid " + std::to_string(first->process().processId()) +
                                 ") runs in the program folder " + sandbox.folder()),
              std::string::npos)
        << second->err();
    EXPECT_EQ(Send({"help"}).status, 0);
    // Once the first has ended, the folder is free again.
    first->signal(SIGTERM);
    EXPECT_EQ(first->waitForExit(), 0);
    auto third = StartNode({"--control", socket()});
    EXPECT_TRUE(third->waitForStderr("Control socket: " + socket())) << third->err();
}

}  // namespace
