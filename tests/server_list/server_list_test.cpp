// The server-list dialog: fetching the index, reading it, probing, choosing.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "server_list/server_list_fixture.h"

namespace {

TEST_F(ServerListTest, ShowsTheIndexedServersWithTheirProbeResults) {
    ScriptedTcpServer answering(TestLoopbackAddress(1), 1501, ProbeAnswer("7\r\n"));
    ASSERT_TRUE(answering.listening());
    const std::string refusing = TestLoopbackAddress(2);
    ScriptedTcpServer silent(TestLoopbackAddress(3), 1501, ProbeSilent());
    ASSERT_TRUE(silent.listening());
    const std::string index = IndexOf({{"Pelkor", "Kaunas", answering.address(), ""},
                                       {"Varnel", "Vilnius", refusing, ""},
                                       {"Tylus", "Siauliai", silent.address(), ""}});
    ServeIndex(index);
    TServerListForm& f = Open();
    EXPECT_FALSE(f.BitBtn1.Enabled());
    EXPECT_EQ(f.Label1.Text(), "Registruotu serveriu sarasas");
    EXPECT_EQ(f.Label2.Text(), "Pasirinkite serveri ir paspauskite Ok");
    EXPECT_EQ(f.Label3.Text(), "");
    std::vector<std::string> label3;
    QObject::connect(&f.Label3, &TLabel::changed, [&] { label3.push_back(f.Label3.Text()); });

    ASSERT_TRUE(WaitForProbing());
    EXPECT_EQ(Rows(), (std::vector<Row>{{"Pelkor", "Kaunas", answering.address(), "7"},
                                        {"Varnel", "Vilnius", refusing, "Nedirba"},
                                        {"Tylus", "Siauliai", silent.address(), "Nedirba"}}));
    EXPECT_EQ(sandbox.read("Temp/servlist.txt"), index);
    EXPECT_EQ(label3, (std::vector<std::string>{"Tikriname " + answering.address(), "Tikriname " + refusing,
                                                "Tikriname " + silent.address(), ""}));
    EXPECT_FALSE(f.Closed());
    EXPECT_TRUE(dialogs.messages.empty());

    // Every row has its value: no further connection is made.
    RunEventsFor(500);
    EXPECT_EQ(answering.connections(), 1);
    EXPECT_EQ(silent.connections(), 1);
}

struct IndexCase {
    const char* name;
    std::string index;                           // "@1", "@2" stand for the test's addresses
    std::vector<std::vector<std::string>> rows;  // name, city, address
};

std::string WithAddresses(std::string s) {
    for (int k = 1; k <= 3; ++k)
        for (size_t at; (at = s.find("@" + std::to_string(k))) != std::string::npos;)
            s.replace(at, 2, TestLoopbackAddress(k));
    return s;
}

class ServerIndexReading : public ServerListTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(ServerIndexReading, ListsTheCompleteGroupsUpToTheFirstAddressWithoutADot) {
    ServeIndex(WithAddresses(GetParam().index));
    Open();
    ASSERT_TRUE(WaitForProbing());
    std::vector<std::vector<std::string>> expected;
    for (const auto& r : GetParam().rows) expected.push_back({r[0], r[1], WithAddresses(r[2])});
    std::vector<std::vector<std::string>> shown;
    for (const Row& r : Rows()) {
        shown.push_back({r.name, r.city, r.address});
        EXPECT_EQ(r.users, "Nedirba");  // nobody listens there
    }
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ServerIndexReading,
    ::testing::Values(IndexCase{"AGroupWithoutADotEndsTheList",
                                "Pelkor\nKaunas\n@1\nVarnel\nVilnius\n@2\nVietinis\nKlaipeda\nlocalhost\nPo\nto\n@3\n",
                                {{"Pelkor", "Kaunas", "@1"}, {"Varnel", "Vilnius", "@2"}}},
                      IndexCase{"AFileEndingMidGroupShowsTheGroupsBefore",
                                "Pelkor\nKaunas\n@1\nVarnel\nVilnius\n",
                                {{"Pelkor", "Kaunas", "@1"}}},
                      IndexCase{"CarriageReturnsAreNoPartOfTheValues",
                                "Pelkor\r\nKaunas\r\n@1\r\nVarnel\r\nVilnius\r\n@2\r\n",
                                {{"Pelkor", "Kaunas", "@1"}, {"Varnel", "Vilnius", "@2"}}},
                      IndexCase{"TheLastLineNeedsNoLineEnd", "Pelkor\nKaunas\n@1", {{"Pelkor", "Kaunas", "@1"}}},
                      IndexCase{"AnEmptyFileListsNothing", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProbeCase {
    const char* name;
    std::string reply;
    std::string shown;
};

class ServerProbeReply : public ServerListTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ServerProbeReply, ShowsTheCountWithoutItsLineEnd) {
    ScriptedTcpServer server(TestLoopbackAddress(1), 1501, ProbeAnswer(GetParam().reply));
    ASSERT_TRUE(server.listening());
    ServeIndex(IndexOf({{"Pelkor", "Kaunas", server.address(), ""}}));
    Open();
    ASSERT_TRUE(WaitForProbing());
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].users, GetParam().shown);
    EXPECT_EQ(server.connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Replies, ServerProbeReply,
                         ::testing::Values(ProbeCase{"CountAndCrLf", "7\r\n", "7"},
                                           ProbeCase{"CountAndLf", "42\n", "42"}, ProbeCase{"CountAlone", "5", "5"},
                                           ProbeCase{"LineEndAlone", "\r\n", "Nedirba"},
                                           ProbeCase{"Nothing", "", "Nedirba"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerListTest, AServerListedTwiceIsProbedOnceAndBothRowsShowIt) {
    ScriptedTcpServer server(TestLoopbackAddress(1), 1501, ProbeAnswer("3\r\n"));
    ASSERT_TRUE(server.listening());
    ServeIndex(IndexOf({{"Pelkor", "Kaunas", server.address(), ""}, {"Kopija", "Kaunas", server.address(), ""}}));
    Open();
    ASSERT_TRUE(WaitForProbing());
    EXPECT_EQ(Rows()[0].users, "3");
    EXPECT_EQ(Rows()[1].users, "3");
    RunEventsFor(500);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(form->Label3.Text(), "");
}

TEST_F(ServerListTest, AServerThatKeepsSendingDoesNotHoldTheProbingAtItsRow) {
    // Sends its count again every 20 ms while the connection stays open (for
    // half a minute at most, past the wait below, so that the test ends either way).
    ScriptedTcpServer chatty(TestLoopbackAddress(1), 1501, [](ScriptedConnection& c) {
        for (int i = 0; i < 1500 && c.send("7\r\n"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    ASSERT_TRUE(chatty.listening());
    ScriptedTcpServer next(TestLoopbackAddress(2), 1501, ProbeAnswer("3\r\n"));
    ASSERT_TRUE(next.listening());
    ServeIndex(IndexOf({{"Pelkor", "Kaunas", chatty.address(), ""}, {"Varnel", "Vilnius", next.address(), ""}}));
    Open();
    ASSERT_TRUE(WaitForProbing());
    EXPECT_EQ(Rows()[0].users, "7");
    EXPECT_EQ(Rows()[1].users, "3");
    EXPECT_EQ(form->Label3.Text(), "");
}

TEST_F(ServerListTest, OkTakesTheSelectedRowOnlyWhileOneIsSelected) {
    ScriptedTcpServer server(TestLoopbackAddress(1), 1501, ProbeAnswer("7\r\n"));
    ServeIndex(
        IndexOf({{"Pelkor", "Kaunas", TestLoopbackAddress(1), ""}, {"Varnel", "Vilnius", TestLoopbackAddress(2), ""}}));
    TServerListForm& f = Open();
    ASSERT_TRUE(WaitForProbing());
    RunEventsFor(300);
    EXPECT_FALSE(f.BitBtn1.Enabled());
    f.ServerListViewDblClick();  // on no row
    EXPECT_FALSE(f.Closed());

    f.ServerListView.setSelected(1);
    ASSERT_TRUE(WaitUntil([&] { return f.BitBtn1.Enabled(); }));
    f.ServerListView.setSelected(-1);
    ASSERT_TRUE(WaitUntil([&] { return !f.BitBtn1.Enabled(); }));

    f.ServerListView.setSelected(1);
    f.BitBtn1Click();
    EXPECT_TRUE(f.Closed());
    EXPECT_EQ(f.ModalResult(), mrOk);
    EXPECT_TRUE(f.chosen);
    EXPECT_EQ(f.chosenAddress, TestLoopbackAddress(2));
    EXPECT_EQ(f.chosenName, "Varnel");
    EXPECT_EQ(f.chosenCity, "Vilnius");
}

TEST_F(ServerListTest, DoubleClickOnARowConfirmsIt) {
    ServeIndex(IndexOf({{"Pelkor", "Kaunas", TestLoopbackAddress(1), ""}}));
    TServerListForm& f = Open();
    ASSERT_TRUE(WaitUntil([&] { return f.ServerListView.Count() == 1; }));
    f.ServerListView.setSelected(0);
    f.ServerListViewDblClick();
    EXPECT_TRUE(f.chosen);
    EXPECT_EQ(f.chosenName, "Pelkor");
    EXPECT_EQ(f.ModalResult(), mrOk);
}

TEST_F(ServerListTest, OkDuringAProbeClosesItAndProbingStops) {
    ScriptedTcpServer silent(TestLoopbackAddress(1), 1501, ProbeSilent());
    ScriptedTcpServer next(TestLoopbackAddress(2), 1501, ProbeAnswer("1\r\n"));
    ASSERT_TRUE(silent.listening() && next.listening());
    ServeIndex(IndexOf({{"Tylus", "Kaunas", silent.address(), ""}, {"Kitas", "Vilnius", next.address(), ""}}));
    TServerListForm& f = Open();
    ASSERT_TRUE(WaitUntil([&] { return silent.connections() == 1 && f.ServerInfoSocket.State() == wsConnected; }));
    f.ServerListView.setSelected(1);
    f.BitBtn1Click();
    EXPECT_EQ(f.ServerInfoSocket.State(), wsClosed);
    EXPECT_EQ(f.chosenAddress, next.address());
    RunEventsFor(500);
    EXPECT_EQ(next.connections(), 0);
}

TEST_F(ServerListTest, CancelChoosesNothing) {
    ServeIndex(IndexOf({{"Pelkor", "Kaunas", TestLoopbackAddress(1), ""}}));
    TServerListForm& f = Open();
    ASSERT_TRUE(WaitUntil([&] { return f.ServerListView.Count() == 1; }));
    f.ServerListView.setSelected(0);
    f.BitBtn2Click();
    EXPECT_TRUE(f.Closed());
    EXPECT_EQ(f.ModalResult(), mrCancel);
    EXPECT_FALSE(f.chosen);
    EXPECT_EQ(f.chosenAddress, "");
    EXPECT_EQ(f.chosenName, "");
    EXPECT_EQ(f.chosenCity, "");
}

TEST_F(ServerListTest, AnUnreachableIndexIsReportedAndTheDialogCloses) {
    const std::string address = TestLoopbackAddress(100);
    setenv("SONDREL_SERVER_INDEX_URL",
           ("http://" + address + ":" + std::to_string(FreePort(address)) + "/pelkor/servlist.txt").c_str(), 1);
    TServerListForm& f = Open();
    ASSERT_TRUE(WaitUntil([&] { return f.Closed(); }));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Negaliu reasti Serveriu indekso internete.\nNeprieinamas pagrindinis serveris arba nera Interneto "
              "rysio.");
    EXPECT_EQ(dialogs.messages[0].caption, "Klaida!");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Error);
    EXPECT_FALSE(f.chosen);
    EXPECT_EQ(f.ModalResult(), mrCancel);
}

TEST_F(ServerListTest, AnOversizedIndexIsAFailedFetch) {
    ServeIndex(std::string(TServerListForm::kMaxIndexBytes + 100000, 'x'));
    TServerListForm& f = Open();
    ASSERT_TRUE(WaitUntil([&] { return f.Closed(); }));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Klaida!");
    EXPECT_EQ(f.ServerListView.Count(), 0);
}

TEST_F(ServerListTest, AFetchThatFailsHalfWayKeepsTheListSavedLastTime) {
    const std::string saved = "Pelkor\nKaunas\n127.0.0.9\n";
    sandbox.write("Temp/servlist.txt", saved);
    ServeIndex(std::string(TServerListForm::kMaxIndexBytes + 100000, 'x'));
    TServerListForm& f = Open();
    ASSERT_TRUE(WaitUntil([&] { return f.Closed(); }));
    EXPECT_EQ(sandbox.read("Temp/servlist.txt"), saved);
    EXPECT_FALSE(sandbox.exists("Temp/servlist.txt.new"));
}

void ExpectIndexFileMessage(const ScriptedDialogs& dialogs) {
    ASSERT_EQ(dialogs.messages.size(), 1u);  // and not the fetch failure as well
    EXPECT_EQ(dialogs.messages[0].text, "Negaliu atidaryti serveriu saraso bylos!");
    EXPECT_EQ(dialogs.messages[0].caption, "Ivedimo/Isvedimo Klaida");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Error);
}

TEST_F(ServerListTest, AnIndexFileThatCannotBeWrittenIsReportedOnce) {
    ServeIndex(IndexOf({{"Pelkor", "Kaunas", TestLoopbackAddress(1), ""}}));
    std::filesystem::remove_all(sandbox.path("Temp"));
    TServerListForm& f = Open();
    ASSERT_TRUE(WaitUntil([&] { return f.Closed(); }));
    RunEventsFor(200);  // the aborted request's end comes after
    ExpectIndexFileMessage(dialogs);
    EXPECT_FALSE(f.chosen);
    EXPECT_EQ(f.ServerListView.Count(), 0);
}

TEST_F(ServerListTest, AnIndexFileThatCannotBeReadIsReported) {
    TServerListForm& f = Open();
    f.WaitTimer.stop();
    f.DataReadTimerTimer();  // no Temp/servlist.txt
    EXPECT_TRUE(f.Closed());
    ExpectIndexFileMessage(dialogs);
}

}  // namespace
