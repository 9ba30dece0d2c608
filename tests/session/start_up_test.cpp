// The whole start-up conversation, one answer at a time.

#include "support/session_fixture.h"

namespace {

TEST_F(SessionTest, StartUpConversationFromGreetingToTheFirstKeepAlive) {
    form->person->email = "jonas@example.lt";
    form->person->password = "slapta";
    form->person->city = "Vilnius";
    form->serverName = "Kelmes serveris";
    form->serverCity = "Kelme";
    // The server stays silent; the test gives each answer and looks at both ends.
    server->configure([](S::Script& s) { s = S::Script::Silent(); });
    form->serverAddress = server->address();
    form->ConnectTimerTimer();
    EXPECT_EQ(form->statusLabel.Text(), "Connecting to Server");
    EXPECT_FALSE(form->ConnectTimer.isActive());
    ASSERT_TRUE(WaitUntil([&] { return form->statusLabel.Text() == "Connected to server. Trying to login..."; }));
    ASSERT_TRUE(server->waitForConnections(S::Search, 1));
    EXPECT_EQ(form->requestState, 0);
    EXPECT_EQ(server->bytes(S::Session), "");

    std::string expected = "230 USERDATA Jonas:jonas@example.lt:slapta:Vilnius:1\n";
    server->sendLine(S::Session, "201 Welcome to the server");
    ASSERT_TRUE(server->waitForLine(S::Session, "230 USERDATA .*"));
    EXPECT_EQ(server->bytes(S::Session), expected);
    EXPECT_EQ(form->statusLabel.Text(), "Connected to Server");
    EXPECT_EQ(form->StatusBar1.Panel(2), "Kelme");
    EXPECT_EQ(form->StatusBar1.Panel(3), "Kelmes serveris");
    EXPECT_EQ(form->requestState, 3);
    EXPECT_TRUE(debugLogged("Connected to server. Sending user info"));

    server->sendBlock(S::Session, "USER OK");
    ASSERT_TRUE(server->waitForLine(S::Session, "250 VERSION"));
    expected += "250 VERSION\n";
    EXPECT_EQ(server->bytes(S::Session), expected);
    EXPECT_EQ(form->requestState, 4);

    server->sendLine(S::Session, "203 011");
    ASSERT_TRUE(server->waitForLine(S::Session, "230 SERVERLIST"));
    expected += "230 SERVERLIST\n";
    EXPECT_EQ(server->bytes(S::Session), expected);
    EXPECT_EQ(form->statusLabel.Text(), "Version check was successfull");
    EXPECT_EQ(form->requestState, 5);
    EXPECT_FALSE(form->searchButton.Enabled());

    server->sendBlock(S::Session, "FTP:ftp.kelme.lt:\r\n");
    ASSERT_TRUE(server->waitForLine(S::Session, "230 DOWNLOADLIST"));
    expected += "230 DOWNLOADLIST\n";
    EXPECT_EQ(server->bytes(S::Session), expected);
    EXPECT_EQ(form->requestState, 7);
    EXPECT_EQ(form->ftpServerList, std::vector<std::string>{"ftp.kelme.lt"});
    EXPECT_EQ(form->ftpServer, "ftp.kelme.lt");
    EXPECT_EQ(form->downloadLabel.Text(), "Received server list");
    EXPECT_TRUE(debugLogged("Using ftp server: ftp.kelme.lt"));
    EXPECT_TRUE(form->searchButton.Enabled());
    EXPECT_EQ(form->searchBox.Color(), TColor::clWindow);
    EXPECT_TRUE(form->Mp3ListRefresh.isActive());
    // The library's first batch would follow two seconds later; keep this
    // conversation to the session's own lines.
    form->Mp3ListRefresh.stop();

    // The loaded downloads start at once: their FTP host is a loopback address where nothing listens.
    const std::string downloadList = "127.0.0.250:daina.mp3:4096:Petras\r\n127.0.0.250:\xe0\xe8.mp3:10:Ona\r\n";
    server->sendBlock(S::Session, downloadList);
    ASSERT_TRUE(server->waitForLine(S::Session, "230 HELLO"));
    expected += "230 HELLO\n";
    EXPECT_EQ(server->bytes(S::Session), expected);
    EXPECT_EQ(sandbox.read("Temp/downll.dat"), downloadList);
    EXPECT_TRUE(debugLogged("download list received"));
    EXPECT_EQ(form->downloadLabel.Text(), "Priimamu bylu sarasas atstatytas");  // the loader's word comes last
    EXPECT_TRUE(form->UploadListRefresh.isActive());
    EXPECT_EQ(form->requestState, 0);

    server->sendBlock(S::Session, "Sveiki atvyke!\r\n");
    ASSERT_TRUE(WaitUntil([&] { return form->requestState == -1; }));
    EXPECT_EQ(form->StatusBar1.Panel(1), "Sveiki atvyke!");

    form->BannerRefreshTimer();
    EXPECT_EQ(form->requestState, 0);
    expected += "230 HELLO\n";
    ASSERT_TRUE(WaitUntil([&] { return server->bytes(S::Session) == expected; }));
    EXPECT_EQ(server->bytes(S::Search), "");
    EXPECT_EQ(protocolLog().substr(0, 12), "201 Welcome\n");
}

TEST_F(SessionTest, LoggedInHelperReachesIdle) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    EXPECT_EQ(server->lines(S::Session), (std::vector<std::string>{"230 USERDATA Jonas::::1", "250 VERSION",
                                                                   "230 SERVERLIST", "230 DOWNLOADLIST", "230 HELLO"}));
    EXPECT_EQ(form->ftpServer, server->address());
    EXPECT_EQ(form->StatusBar1.Panel(1), "Sveiki prisijunge");
}

struct ProfileCase {
    const char* name;
    const char* sex;
    const char* line;
};

class UserDataLine : public SessionTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(UserDataLine, CarriesTheProfileFieldsJoinedByColons) {
    form->person->name = GetParam().name;
    form->person->sex = GetParam().sex;
    form->serverAddress = server->address();
    form->ConnectTimerTimer();
    ASSERT_TRUE(server->waitForLine(S::Session, "230 USERDATA.*"));
    EXPECT_EQ(server->lines(S::Session).front(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Profiles, UserDataLine,
                         ::testing::Values(ProfileCase{"Jonas", "1", "230 USERDATA Jonas::::1"},
                                           ProfileCase{"Jonas", "", "230 USERDATA Jonas::::"},
                                           ProfileCase{"", "", "230 USERDATA ::::"}),
                         [](const auto& info) {
                             return std::string(*info.param.name ? "Named" : "Empty") +
                                    (*info.param.sex ? "WithSex" : "");
                         });

}  // namespace
