// Answers of the index server, fatal and ordinary, and the end of a session.

#include <functional>
#include <set>

#include "session/server_list_form.h"
#include "support/file_size_limit.h"
#include "support/session_fixture.h"

namespace {

using S = ScriptedIndexServer;

constexpr const char* kIncompatible =
    "Serverio ir kliento duomenu perdavimas nesuderinamas\nAtsisiuskite naujausia versija!";

struct FatalCase {
    const char* name;
    std::function<void(ScriptedIndexServer::Script&)> script;  // changes the server before connecting
    std::string line;                                          // a line the server sends once the session is idle
    std::function<void(TMainForm&)> request;                   // or a request the client sends once idle
    const char* status;
    const char* message;  // nullptr: no message box
    bool reconnects;
};

class FatalAnswer : public SessionTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalAnswer, EndsTheSessionWithItsTextAndReconnectsOnlyWhenItMay) {
    const FatalCase& c = GetParam();
    if (c.script) server->configure(c.script);
    if (c.line.empty() && !c.request) {
        form->serverAddress = server->address();
        form->ConnectTimerTimer();
    } else {
        ASSERT_TRUE(ConnectAndLogIn(*form, *server));
        if (!c.line.empty()) server->sendLine(S::Session, c.line);
        if (c.request) c.request(*form);
    }
    ASSERT_TRUE(WaitUntil([&] { return form->statusLabel.Text() == c.status; }));
    ASSERT_TRUE(WaitUntil([&] { return closed(); }));
    EXPECT_EQ(form->StatusBar1.Panel(1), "Not Connected");
    EXPECT_EQ(form->downloadLabel.Text(), "Not Connected");
    EXPECT_FALSE(form->searchButton.Enabled());
    if (c.message) {
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_EQ(dialogs.messages[0].caption, "Sondrel");
        EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Warning);
    } else {
        EXPECT_TRUE(dialogs.messages.empty());
    }
    if (c.reconnects) {
        EXPECT_EQ(form->requestState, 0);
        EXPECT_EQ(form->serverAddress, server->address());
        EXPECT_TRUE(form->ConnectTimer.isActive());
        EXPECT_EQ(form->ConnectTimer.interval(), 10000);
    } else {
        EXPECT_EQ(form->requestState, -1);
        EXPECT_EQ(form->serverAddress, "");
        EXPECT_FALSE(form->ConnectTimer.isActive());
    }
}

void PostList(TMainForm& form) {
    std::FILE* f = std::fopen(form.Path("Temp/mymp3.que").c_str(), "wb");
    std::fputs("230 POST|Jonas|Artist|Song|NULL|2001|128|4096|NULL|song.mp3\r\n", f);
    std::fclose(f);
    form.requestState = 1;
    form.SendFileBlock(form.Path("Temp/mymp3.que"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FatalAnswer,
    ::testing::Values(
        FatalCase{"TimedOut", nullptr, "401", nullptr, "Not Connected", nullptr, true},
        FatalCase{"ServerFull", nullptr, "402", nullptr, "Not Connected", nullptr, true},
        FatalCase{"Message", nullptr, "404 Maintenance tonight", nullptr, "Server is running the message for you!",
                  "Maintenance", false},
        FatalCase{"NotUnderstood", nullptr, "405", nullptr, "Unknown server message received!", kIncompatible, false},
        FatalCase{"VersionTooShort", [](S::Script& s) { s.version = "11"; }, "", nullptr,
                  "Incompatible server and client versions!", kIncompatible, false},
        FatalCase{"VersionTooLong", [](S::Script& s) { s.version = "0110"; }, "", nullptr,
                  "Incompatible server and client versions!", kIncompatible, false},
        FatalCase{"LoginRefused", [](S::Script& s) { s.loginAnswer = "USER BAD"; }, "", nullptr, "User login failed!",
                  "Slaptazodis siam vartotojo vardui neteisingas.\nJei jus esate naujas vartotojas, pasirinkite kita "
                  "vartotojo varda.",
                  false},
        FatalCase{"EmptyServerList", [](S::Script& s) { s.serverList = "FTP:\r\n"; }, "", nullptr,
                  "Server list index failed!",
                  "Serveris nepalaiko duomenu perdavimo.\nPabandykite prisijungti prie kito serverio.", false},
        FatalCase{"ListPostRefused", [](S::Script& s) { s.postAnswer = "DATA NO"; }, "", PostList,
                  "Error sending mp3 list!", "There was an error in sending mp3 list to server", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, ServerListOfThreeNeverPicksTheLast) {
    std::set<std::string> picked;
    for (int i = 0; i < 60; ++i) {
        form->requestState = 5;
        form->sessionLines.feed(S::BlockBytes("x:ftp1:ftp2:ftp3abc"));
        ASSERT_EQ(form->ftpServerList, (std::vector<std::string>{"ftp1", "ftp2", "ftp3"}));
        EXPECT_EQ(form->requestState, 7);
        picked.insert(form->ftpServer);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"ftp1", "ftp2"}));
}

TEST_F(SessionTest, ServerListOfOnePicksIt) {
    form->requestState = 5;
    form->sessionLines.feed(S::BlockBytes("x:ftp.only.lt:\r\n"));
    EXPECT_EQ(form->ftpServer, "ftp.only.lt");
}

TEST_F(SessionTest, BannerGoesToPanelOneLessItsLastTwoCharactersCutAt1023) {
    form->requestState = 0;
    form->sessionLines.feed(S::BlockBytes("Labas rytas\r\n"));
    EXPECT_EQ(form->StatusBar1.Panel(1), "Labas rytas");
    EXPECT_EQ(form->requestState, -1);

    form->requestState = 0;
    form->sessionLines.feed(S::BlockBytes(std::string(1500, 'b') + "\r\n"));
    EXPECT_EQ(form->StatusBar1.Panel(1), std::string(1023, 'b'));
}

TEST_F(SessionTest, BlocksNobodyAskedForAreDropped) {
    for (int state : {-1, 4}) {
        form->requestState = state;
        form->sessionLines.feed(S::BlockBytes("DATA OK"));
        EXPECT_EQ(form->requestState, state);
    }
    EXPECT_EQ(form->FindLabel.Text(), "Viso siulomu bylu: 0");
}

TEST_F(SessionTest, KeepAliveOnlyWhenIdle) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    server->configure([](S::Script& s) { s.banner = std::nullopt; });
    const std::string before = server->bytes(S::Session);
    for (int state : {0, 1, 3, 4, 5, 6, 7, 8}) {
        form->requestState = state;
        form->BannerRefreshTimer();
        EXPECT_EQ(form->requestState, state);
    }
    form->requestState = -1;
    form->BannerRefreshTimer();
    EXPECT_EQ(form->requestState, 0);
    ASSERT_TRUE(WaitUntil([&] { return server->bytes(S::Session).size() > before.size(); }));
    RunEventsFor(50);
    EXPECT_EQ(server->bytes(S::Session), before + "230 HELLO\n");
}

TEST_F(SessionTest, ClientBlockCarriesTheFileAndAnAcceptedPostCountsTheSentRows) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    // The login started the library's own batches 2 s later; this test sends by hand.
    form->Mp3ListRefresh.stop();
    for (int image : {7, 0, 7}) form->MyMp3Files.Add({"Artist", {"Song"}, image});
    sandbox.write("Temp/mymp3.que", "abc");
    form->requestState = 1;
    form->SendFileBlock(form->Path("Temp/mymp3.que"));
    ASSERT_TRUE(WaitUntil([&] { return form->FindLabel.Text() == "Mp3 sarasas ( 2 / 3 ) nusiustas."; }));
    EXPECT_TRUE(form->Mp3ListRefresh.isActive());
    EXPECT_EQ(server->clientBlocks(), std::vector<std::string>{"abc"});
    const std::vector<std::string> lines = server->lines(S::Session);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[5], "212 3:7:15");
    EXPECT_EQ(lines[6], "213 Data End");
    // The accepted post is followed by a keep-alive at once.
    ASSERT_TRUE(WaitUntil([&] { return server->lines(S::Session).size() >= 8u; })) << server->bytes(S::Session);
    EXPECT_EQ(server->lines(S::Session)[7], "230 HELLO");
    ASSERT_TRUE(WaitUntil([&] { return form->requestState == -1; }));

    form->MyMp3Files.setImageIndex(1, 7);
    form->requestState = 1;
    form->SendFileBlock(form->Path("Temp/mymp3.que"));
    ASSERT_TRUE(WaitUntil([&] { return form->FindLabel.Text() == "Mp3 sarasas ( 3 / 3 ) nusiustas."; }));
    EXPECT_FALSE(form->Mp3ListRefresh.isActive());
}

TEST_F(SessionTest, ClientBlockOfAMissingFileSendsNothing) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    const std::string before = server->bytes(S::Session);
    form->SendFileBlock(form->Path("Temp/none.que"));
    EXPECT_TRUE(form->SendLine("250 VERSION"));
    ASSERT_TRUE(server->waitForConnections(S::Session, 1));
    ASSERT_TRUE(WaitUntil([&] { return server->bytes(S::Session).size() > before.size(); }));
    EXPECT_EQ(server->bytes(S::Session), before + "250 VERSION\n");
}

TEST_F(SessionTest, DownloadAndUploadListsAreWrittenByteForByte) {
    // The loaded downloads start at once: their FTP host is a loopback address where nothing listens.
    const std::string down = "127.0.0.250:a.mp3:100:Ona\r\n127.0.0.250:\xc4\x85 b.mp3:7:Petras\r\n";
    const std::string up = "ftp1:mine.mp3:55:Ona\n";
    server->configure([&](S::Script& s) {
        s.downloadList = down;
        s.uploadList = up;
    });
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    EXPECT_EQ(sandbox.read("Temp/downll.dat"), down);
    EXPECT_TRUE(debugLogged("download list received"));

    form->requestState = 8;
    ASSERT_TRUE(form->SendLine("230 UPLOADLIST"));
    ASSERT_TRUE(WaitUntil([&] { return form->requestState == -1; }));
    EXPECT_EQ(sandbox.read("Temp/upll.dat"), up);
    EXPECT_TRUE(debugLogged("upload list received"));
    EXPECT_EQ(form->downloadLabel.Text(), "Priimamu bylu sarasas atstatytas");  // the loader's word comes last
}

TEST_F(SessionTest, AListThatCannotBeSavedKeepsTheOldFileIsNotLoadedAndIsLogged) {
    const std::string old = "127.0.0.250:old.mp3:100:Ona\r\n";
    sandbox.write("Temp/downll.dat", old);
    server->configure(
        [&](S::Script& s) { s.downloadList = "127.0.0.250:" + std::string(200, 'n') + ".mp3:7:Petras\r\n"; });
    {
        const FileSizeLimit fullDisk(old.size());
        ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    }
    EXPECT_EQ(sandbox.read("Temp/downll.dat"), old);
    EXPECT_TRUE(debugLogged("Temp/downll.dat: File too large"));
    EXPECT_EQ(form->downloadListView.Count(), 0);
}

TEST_F(SessionTest, FileRequestAnswerRestartsTheRequestTimer) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->SendMp3Request.stop();
    form->requestState = 6;
    ASSERT_TRUE(form->SendLine("230 REQUEST|INSERT|Jonas|Ona|a.mp3|100|ftp1|"));
    ASSERT_TRUE(WaitUntil([&] { return form->requestState == -1; }));
    EXPECT_TRUE(form->SendMp3Request.isActive());
    EXPECT_EQ(form->downloadLabel.Text(), "mp3 request is succesfully sent");
}

TEST_F(SessionTest, ConnectionDroppedInTheMiddleOfABlockThenACleanSession) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    server->configure([](S::Script& s) { s.banner = std::nullopt; });
    form->BannerRefreshTimer();
    ASSERT_TRUE(WaitUntil([&] { return server->lines(S::Session).size() == 6; }));
    const std::string block = S::BlockBytes(std::string(200, 'q') + "\r\n");
    server->send(S::Session, block.substr(0, block.size() / 2));
    ASSERT_TRUE(WaitUntil([&] { return form->sessionBlock.awaitingText(); }));
    server->drop(S::Session);
    ASSERT_TRUE(WaitUntil([&] { return closed(); }));
    EXPECT_EQ(form->statusLabel.Text(), "Not Connected");
    EXPECT_FALSE(form->sessionBlock.active());
    EXPECT_TRUE(form->ConnectTimer.isActive());

    server->configure([](S::Script& s) { s.banner = "Vel sveiki\r\n"; });
    server->clearReceived();
    form->ConnectTimerTimer();
    ASSERT_TRUE(WaitUntil([&] { return form->requestState == -1 && form->MyClient.State() == wsConnected; }));
    EXPECT_EQ(server->connections(S::Session), 2);
    EXPECT_EQ(server->lines(S::Session).front(), "230 USERDATA Jonas::::1");
    EXPECT_EQ(form->StatusBar1.Panel(1), "Vel sveiki");
}

TEST_F(SessionTest, SessionCloseResetsEverythingTiedToTheConnection) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->foundMp3List.Add({"Ona", {"A", "S"}});
    form->MyMp3Files.Add({"Artist", {"Song"}, 7});
    form->downloadListView.Add({"1", {"Ona"}, 5});
    form->searchBox.setText("jazz");
    form->artistBox.setItemIndex(3);
    form->resultBox.setItemIndex(0);
    ASSERT_TRUE(form->UploadListRefresh.isActive());

    server->drop(S::Session);
    ASSERT_TRUE(WaitUntil([&] { return closed(); }));
    EXPECT_EQ(form->statusLabel.Text(), "Not Connected");
    EXPECT_EQ(form->StatusBar1.Panel(1), "Not Connected");
    EXPECT_EQ(form->StatusBar1.Panel(2), "");
    EXPECT_EQ(form->StatusBar1.Panel(3), "");
    EXPECT_FALSE(form->UploadListRefresh.isActive());
    EXPECT_EQ(form->downloadListView.Count(), 0);
    EXPECT_EQ(form->MyMp3Files.Item(0).imageIndex, 0);
    EXPECT_EQ(form->foundMp3List.Count(), 0);
    EXPECT_EQ(form->searchBox.Text(), "");
    EXPECT_EQ(form->artistBox.ItemIndex(), 0);
    EXPECT_EQ(form->resultBox.ItemIndex(), 2);
    EXPECT_EQ(form->requestState, 0);
    EXPECT_FALSE(form->searchButton.Enabled());
    EXPECT_FALSE(form->downloadButton.Enabled());
    EXPECT_EQ(form->foundMp3List.Color(), TColor::clSilver);
    EXPECT_EQ(form->UploadListView.Color(), TColor::clSilver);
    EXPECT_TRUE(form->ConnectTimer.isActive());
}

TEST_F(SessionTest, DisconnectForgetsTheServer) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->DisconnectButtonClick();
    EXPECT_TRUE(closed());
    EXPECT_EQ(form->serverAddress, "");
    EXPECT_EQ(form->statusLabel.Text(), "Not Connected");
    EXPECT_FALSE(form->ConnectTimer.isActive());
}

TEST_F(SessionTest, ConnectButtonTakesTheChosenServerAndConnects) {
    dialogs.onServerList = [&](TServerListForm& f) {
        f.chosen = true;
        f.chosenAddress = server->address();
        f.chosenName = "Kelmes serveris";
        f.chosenCity = "Kelme";
    };
    form->ConnectButtonClick();
    EXPECT_EQ(dialogs.serverListShown, 1);
    EXPECT_EQ(form->serverName, "Kelmes serveris");
    ASSERT_TRUE(WaitUntil([&] { return form->requestState == -1; }));
    EXPECT_EQ(form->StatusBar1.Panel(2), "Kelme");
    EXPECT_EQ(form->StatusBar1.Panel(3), "Kelmes serveris");
}

TEST_F(SessionTest, CancelledServerListLeavesNothingToReconnectTo) {
    form->serverAddress = "old.example";
    form->serverName = "Old";
    form->ConnectTimer.start();
    form->ConnectButtonClick();
    EXPECT_EQ(dialogs.serverListShown, 1);
    EXPECT_EQ(form->serverAddress, "");
    EXPECT_EQ(form->serverName, "");
    EXPECT_FALSE(form->ConnectTimer.isActive());
    EXPECT_EQ(server->connections(S::Session), 0);
}

TEST_F(SessionTest, ConnectTimerWithoutAServerAsksForOneAndForTheNameFirst) {
    form->person->name.clear();
    form->ConnectTimerTimer();
    EXPECT_EQ(dialogs.profileShown, 1);
    EXPECT_EQ(dialogs.serverListShown, 0);  // the name is still empty
}

TEST_F(SessionTest, OtherRepliesOnlyGoToTheProtocolLog) {
    form->requestState = 3;
    form->sessionLines.feed("20a x\r\n303 10.0.0.7\n202 a\n403\n300 x\n999 what\n203 011\n2010 x\nabc x\n");
    EXPECT_EQ(protocolLog(), "20 x\n303 10.0.0.7\n202 a\n403 \n300 x\n999 what\n203 011\n");
    EXPECT_TRUE(debugLogged("received Ip address: 10.0.0.7"));
    EXPECT_EQ(form->requestState, 3);  // a version answer outside the version exchange
    EXPECT_EQ(form->statusLabel.Text(), "Not Connected");
}

TEST_F(SessionTest, SocketEventsWriteTheirDebugLines) {
    form->MyClientError(&form->MyClient);
    form->MyClientSocksError(&form->MyClient, 1, "refused");
    bool canClose = true;
    form->MyClientBgException(&form->MyClient, std::runtime_error("boom"), canClose);
    form->MyClientSessionConnected(&form->MyClient, 111);
    EXPECT_TRUE(debugLogged("There was an error connecting to server. Socks error: refused"));
    EXPECT_TRUE(debugLogged("Socket exception:boom"));
    EXPECT_EQ(form->statusLabel.Text(), "Not Connected");
}

TEST_F(SessionTest, RefusedConnectionRetriesTenSecondsLater) {
    server.reset();  // nobody listens
    form->serverAddress = TestLoopbackAddress();
    form->ConnectTimerTimer();
    ASSERT_TRUE(WaitUntil([&] { return form->ConnectTimer.isActive(); }));
    EXPECT_TRUE(debugLogged("There was an error connecting to server"));
    EXPECT_EQ(form->statusLabel.Text(), "Not Connected");
}

}  // namespace
