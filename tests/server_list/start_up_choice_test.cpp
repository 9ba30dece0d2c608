// Start-up with no server chosen: the server list is fetched from a real web
// server, probed, and the choice leads (or does not lead) to a session.

#include "app/main_form.h"
#include "profile/person.h"
#include "server_list/server_list_fixture.h"
#include "support/program_process.h"
#include "support/scripted_index_server.h"
#include "support/session_start.h"

namespace {

using S = ScriptedIndexServer;

class StartUpChoice : public ServerListTest {
protected:
    void SetUp() override {
        server = std::make_unique<ScriptedIndexServer>(TestLoopbackAddress(1), true);
        ASSERT_TRUE(server->listening());
        silent = std::make_unique<ScriptedTcpServer>(TestLoopbackAddress(3), 1501, ProbeSilent());
        ASSERT_TRUE(silent->listening());
        ServeIndex(IndexOf({{"Pelkor", "Kaunas", server->address(), ""},
                            {"Varnel", "Vilnius", TestLoopbackAddress(2), ""},
                            {"Tylus", "Siauliai", silent->address(), ""}}));
    }

    std::vector<Row> expectedRows() const {
        return {{"Pelkor", "Kaunas", server->address(), "7"},
                {"Varnel", "Vilnius", TestLoopbackAddress(2), "Nedirba"},
                {"Tylus", "Siauliai", silent->address(), "Nedirba"}};
    }

    std::unique_ptr<ScriptedIndexServer> server;
    std::unique_ptr<ScriptedTcpServer> silent;
};

class StartUpChoiceInWindow : public StartUpChoice {
protected:
    void SetUp() override {
        StartUpChoice::SetUp();
        main = std::make_unique<TMainForm>(dialogs);
        main->FormCreate();
        QuietTimers(*main);
        main->person->name = "Jonas";
        main->person->sex = "1";
    }
    void TearDown() override {
        main.reset();
        StartUpChoice::TearDown();
    }

    // Shows the dialog until probing is over, records its rows, then `act`s.
    void OnDialog(std::function<void(TServerListForm&)> act) {
        dialogs.onServerList = [this, act](TServerListForm& f) {
            ASSERT_TRUE(WaitUntil([&] { return f.probingOver; }, 20000));
            for (const TListItem& item : f.ServerListView.Items())
                shownRows.push_back({item.caption, item.subItem(0), item.subItem(1), item.subItem(2)});
            act(f);
        };
    }

    std::unique_ptr<TMainForm> main;
    std::vector<Row> shownRows;
};

TEST_F(StartUpChoiceInWindow, OkOnTheAnsweringServerLogsIn) {
    OnDialog([](TServerListForm& f) {
        f.ServerListView.setSelected(0);
        f.BitBtn1Click();
    });
    main->ConnectTimerTimer();  // ten seconds after start, with no server chosen
    EXPECT_EQ(dialogs.serverListShown, 1);
    EXPECT_EQ(shownRows, expectedRows());
    EXPECT_EQ(main->serverAddress, server->address());
    EXPECT_EQ(main->serverName, "Pelkor");
    EXPECT_EQ(main->serverCity, "Kaunas");
    ASSERT_TRUE(server->waitForLine(S::Session, "230 USERDATA Jonas::::1"));
    ASSERT_TRUE(WaitUntil([&] { return main->requestState == -1 && main->MyClient.State() == wsConnected; }));
    EXPECT_EQ(main->StatusBar1.Panel(3), "Pelkor");
    EXPECT_EQ(main->StatusBar1.Panel(2), "Kaunas");
}

TEST_F(StartUpChoiceInWindow, CancelConnectsToNothing) {
    OnDialog([](TServerListForm& f) {
        f.ServerListView.setSelected(0);
        f.BitBtn2Click();
    });
    main->ConnectButtonClick();
    EXPECT_EQ(shownRows, expectedRows());
    EXPECT_EQ(main->serverAddress, "");
    EXPECT_EQ(main->serverName, "");
    EXPECT_EQ(main->serverCity, "");
    EXPECT_FALSE(main->ConnectTimer.isActive());
    RunEventsFor(500);
    EXPECT_EQ(server->connections(S::Session), 0);
    EXPECT_EQ(server->connections(S::Search), 0);
    EXPECT_EQ(main->MyClient.State(), wsClosed);
}

class StartUpChoiceHeadless : public StartUpChoice {
protected:
    ProgramProcess Start(std::map<std::string, std::string> env) {
        sandbox.write("Temp/person.txt", "Jonas\n\n\nKaunas\n1\n");
        env["SONDREL_DRIVES"] = "C=" + sandbox.path("Downloaded");
        env["SONDREL_SERVER_INDEX_URL"] = web->url("/pelkor/servlist.txt");
        return ProgramProcess(ProgramProcess::Built("sondrel"), {"--headless"}, sandbox.folder(), env);
    }
};

TEST_F(StartUpChoiceHeadless, LogsInToTheFirstServerThatAnsweredByItself) {
    ProgramProcess p = Start({});
    ASSERT_TRUE(server->waitForLine(S::Session, "230 USERDATA Jonas:.*", 60000)) << p.err();
    ASSERT_TRUE(server->waitForLine(S::Session, "250 VERSION")) << p.err();
    // The line was written before the connection; the pipe may not have been read yet.
    EXPECT_TRUE(p.waitForStderr("Server list: choosing Pelkor (" + server->address() + ")")) << p.err();
    p.write("quit\n");
    EXPECT_EQ(p.waitForExit(), 0);
}

TEST_F(StartUpChoiceHeadless, TakesTheServerNamedBySondrelServer) {
    // The second server is down for the probe, but it is the one asked for.
    ScriptedIndexServer other(TestLoopbackAddress(2));
    ASSERT_TRUE(other.listening());
    ProgramProcess p = Start({{"SONDREL_SERVER", other.address()}});
    ASSERT_TRUE(other.waitForLine(S::Session, "230 USERDATA Jonas:.*", 60000)) << p.err();
    EXPECT_EQ(server->connections(S::Session), 0);
    EXPECT_TRUE(p.waitForStderr("Server list: choosing Varnel (" + other.address() + ")")) << p.err();
    p.write("quit\n");
    EXPECT_EQ(p.waitForExit(), 0);
}

TEST_F(StartUpChoiceHeadless, AServerNotInTheListIsReportedAndNothingConnects) {
    ProgramProcess p = Start({{"SONDREL_SERVER", "127.0.0.250"}});
    ASSERT_TRUE(p.waitForStderr("is not in the server list; not connecting", 60000)) << p.err();
    EXPECT_EQ(server->connections(S::Session), 0);
    p.write("quit\n");
    EXPECT_EQ(p.waitForExit(), 0);
}

}  // namespace
