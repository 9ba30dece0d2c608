// The node keeps trying until it is logged in, with a growing delay and the
// cause of each failed attempt in its log; answers that waiting cannot mend
// end it with their own status.

#include "headless/connect_retry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "app/main_form.h"
#include "headless/headless_dialogs.h"
#include "profile/person.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/scripted_index_server.h"
#include "support/session_start.h"
#include "support/wait.h"
#include "support/web_server.h"

namespace {

using namespace std::chrono_literals;
using S = ScriptedIndexServer;

// A node as headless_main wires it, with delays of a tenth of the real ones' scale.
class ConnectRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TMainForm>(dialogs);
        dialogs.form = form.get();
        form->FormCreate();
        QuietTimers(*form);
        form->person->name = "Jonas";
        form->person->sex = "1";
        QObject::connect(form.get(), &TMainForm::debugLogged, [this](const std::string& line) { log.push_back(line); });
    }

    // The policy, once the test's servers are as it wants them (the quieted
    // form has no start-up delay that would hold the first attempt back).
    void StartRetry() {
        retry = std::make_unique<TConnectRetry>(*form, RetryDelays{100ms, 400ms});
        dialogs.onChoosing = [this](bool on) { retry->setChoosing(on); };
        dialogs.onNoServer = [this](const std::string& why) { retry->noteCause(why); };
        QObject::connect(retry.get(), &TConnectRetry::fatal, [this](int status, const std::string& line) {
            fatalStatus = status;
            fatalLine = line;
        });
    }
    void TearDown() override {
        unsetenv("SONDREL_SERVER_INDEX_URL");
        unsetenv("SONDREL_SERVER");
        retry.reset();
        form.reset();
    }

    // The "next attempt" lines logged so far: cause and delay.
    std::vector<std::pair<std::string, std::string>> attempts() const {
        std::vector<std::pair<std::string, std::string>> found;
        const std::regex line(R"(Not logged in \((.*)\); next attempt in (\S+ s)$)");
        for (const std::string& l : log) {
            std::smatch m;
            if (std::regex_search(l, m, line)) found.emplace_back(m[1], m[2]);
        }
        return found;
    }

    void ServeIndexNaming(const std::string& server) {
        sandbox.write("www/pelkor/servlist.txt", "Pelkor\nKaunas\n" + server + "\n");
        web = std::make_unique<WebServer>(TestLoopbackAddress(100), sandbox.path("www"));
        ASSERT_TRUE(web->running());
        setenv("SONDREL_SERVER_INDEX_URL", web->url("/pelkor/servlist.txt").c_str(), 1);
    }

    Sandbox sandbox;
    THeadlessDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TConnectRetry> retry;
    std::unique_ptr<WebServer> web;
    std::vector<std::string> log;
    int fatalStatus = 0;
    std::string fatalLine;
};

TEST_F(ConnectRetryTest, WithItsServerNamedAnIndexThatCannotBeFetchedIsReplacedByTheListSavedLastTime) {
    const std::string indexAddress = TestLoopbackAddress(100);
    const std::string deadIndex =
        "http://" + indexAddress + ":" + std::to_string(FreePort(indexAddress)) + "/pelkor/servlist.txt";
    setenv("SONDREL_SERVER_INDEX_URL", deadIndex.c_str(), 1);
    const std::string address = TestLoopbackAddress(1);
    setenv("SONDREL_SERVER", address.c_str(), 1);
    ScriptedIndexServer server(address, true);
    ASSERT_TRUE(server.listening());

    // A saved list without that server does not help: the node keeps trying.
    sandbox.write("Temp/servlist.txt", "Other\nVilnius\n127.0.0.254\n");
    StartRetry();
    form->ConnectTimerTimer();
    ASSERT_TRUE(WaitUntil([&] { return attempts().size() >= 1; }, 20000));
    EXPECT_EQ(attempts()[0].first, "the server index " + deadIndex + " could not be read");
    EXPECT_EQ(server.connections(S::Session), 0);

    // Saved with it, the next attempt logs in there, the index still down.
    sandbox.write("Temp/servlist.txt", "Other\nVilnius\n127.0.0.254\nPelkor\nKaunas\n" + address + "\n");
    ASSERT_TRUE(WaitUntil([&] { return retry->loggedIn(); }, 20000));
    EXPECT_EQ(form->serverName, "Pelkor");
    EXPECT_EQ(form->serverCity, "Kaunas");
    bool said = false;
    for (const std::string& line : log)
        said = said || line.find("the server index could not be fetched; choosing Pelkor (" + address +
                                 ") from the list saved in") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(ConnectRetryTest, BeforeItsServersAreUpItRetriesWithAGrowingDelayUntilItLogsIn) {
    // First the server index does not answer at all.
    const std::string indexAddress = TestLoopbackAddress(100);
    const std::string deadIndex =
        "http://" + indexAddress + ":" + std::to_string(FreePort(indexAddress)) + "/pelkor/servlist.txt";
    setenv("SONDREL_SERVER_INDEX_URL", deadIndex.c_str(), 1);
    StartRetry();
    form->ConnectTimerTimer();  // ten seconds after start
    ASSERT_TRUE(WaitUntil([&] { return attempts().size() >= 4; }, 20000));
    const auto early = attempts();
    const std::string cause = "the server index " + deadIndex + " could not be read";
    EXPECT_EQ(early[0], std::make_pair(cause, std::string("0.1 s")));
    EXPECT_EQ(early[1], std::make_pair(cause, std::string("0.2 s")));
    EXPECT_EQ(early[2], std::make_pair(cause, std::string("0.4 s")));
    EXPECT_EQ(early[3], std::make_pair(cause, std::string("0.4 s")));  // the longest delay holds

    // Then the index names a server that is not up yet: asked for by name,
    // it is tried and refuses the connection.
    const std::string address = TestLoopbackAddress(1);
    setenv("SONDREL_SERVER", address.c_str(), 1);
    ServeIndexNaming(address);
    ASSERT_TRUE(
        WaitUntil([&] { return attempts().back().first.rfind("could not connect to " + address, 0) == 0; }, 20000))
        << attempts().back().first;

    // The server comes up: the next attempt logs in, and no further attempt is made.
    ScriptedIndexServer server(address, true);
    ASSERT_TRUE(server.listening());
    ASSERT_TRUE(server.waitForLine(S::Session, "250 VERSION", 20000));
    ASSERT_TRUE(WaitUntil([&] { return retry->loggedIn(); }));
    const size_t made = attempts().size();
    RunEventsFor(1000);
    EXPECT_EQ(attempts().size(), made);
    EXPECT_EQ(retry->secondsToNextAttempt(), -1);
    EXPECT_EQ(fatalStatus, 0);
}

TEST_F(ConnectRetryTest, AServerNotInTheListAndAFullServerAreRetried) {
    const std::string address = TestLoopbackAddress(1);
    ScriptedIndexServer server(address, true);
    ASSERT_TRUE(server.listening());
    ServeIndexNaming(address);
    setenv("SONDREL_SERVER", "127.0.0.250", 1);
    StartRetry();
    form->ConnectButtonClick();
    ASSERT_TRUE(WaitUntil([&] { return !attempts().empty(); }, 20000));
    EXPECT_EQ(attempts()[0].first, "SONDREL_SERVER 127.0.0.250 is not in the server list");
    EXPECT_EQ(server.connections(S::Session), 0);

    // Now the right one, but full: "402" closes the session before a login.
    server.configure([](S::Script& s) { s.greeting = "402 Server is full"; });
    setenv("SONDREL_SERVER", address.c_str(), 1);
    ASSERT_TRUE(
        WaitUntil([&] { return attempts().size() >= 3 && attempts().back().first == "the server is full"; }, 20000));
    server.configure([](S::Script& s) { s.greeting = "201 Welcome to the server"; });
    ASSERT_TRUE(WaitUntil([&] { return retry->loggedIn(); }, 20000));
    EXPECT_EQ(fatalStatus, 0);
}

TEST_F(ConnectRetryTest, RefusalsThatWaitingCannotMendAreFatalWithTheirOwnStatus) {
    const struct {
        std::function<void(S::Script&)> script;
        int status;
        std::string line;
    } cases[] = {
        {[](S::Script& s) { s.loginAnswer = "USER DENIED wrong password"; }, NodeExit::PasswordRefused,
         "the server refused the password of this user (Temp/person.txt)"},
        {[](S::Script& s) { s.version = "012"; }, NodeExit::Incompatible,
         "the server speaks another protocol version: Incompatible server and client versions!"},
        {[](S::Script& s) { s.greeting = "404 Maintenance tonight"; }, NodeExit::ServerMessage,
         "the server's message: Maintenance"},
        {[](S::Script& s) { s.greeting = "404 Prisijungta-kitur (this name logged in from another computer)"; },
         NodeExit::ServerMessage,
         "the user Jonas logged in to the server from another computer, so the server ended this node's session "
         "(\"Prisijungta-kitur\"); the node stopped rather than take the name back. Stop the other client, or give "
         "this node a user name of its own in Temp/person.txt, then start it again"},
    };
    StartRetry();
    for (const auto& c : cases) {
        fatalStatus = 0;
        ScriptedIndexServer server(TestLoopbackAddress(2));
        ASSERT_TRUE(server.listening());
        server.configure(c.script);
        form->serverAddress = server.address();
        form->ConnectTimerTimer();
        ASSERT_TRUE(WaitUntil([&] { return fatalStatus != 0; })) << c.line;
        EXPECT_EQ(fatalStatus, c.status);
        EXPECT_EQ(fatalLine, c.line);
        RunEventsFor(300);
        EXPECT_EQ(server.connections(S::Session), 1) << "no second attempt: " << c.line;
    }
}

TEST_F(ConnectRetryTest, AfterADisconnectByCommandNothingIsTriedUntilConnect) {
    const std::string address = TestLoopbackAddress(1);
    StartRetry();
    retry->hold();
    form->serverAddress = address;  // nobody listens there
    form->ConnectTimerTimer();
    RunEventsFor(600);
    EXPECT_TRUE(attempts().empty());
    EXPECT_EQ(retry->secondsToNextAttempt(), -1);
    retry->resume();
    ASSERT_TRUE(WaitUntil([&] { return !attempts().empty(); }));
}

}  // namespace
