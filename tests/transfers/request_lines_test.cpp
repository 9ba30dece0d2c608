// The download action, the request queue on the session, the upload-list
// refresh: against the scripted index server and a real FTP server.

#include "support/scripted_index_server.h"
#include "transfer_fixture.h"

namespace {

using S = ScriptedIndexServer;

class RequestLines : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        server = std::make_unique<ScriptedIndexServer>(address);
        ASSERT_TRUE(server->listening());
    }
    void TearDown() override {
        TransferTest::TearDown();
        server.reset();
    }
    // Search results as the search connection would have stored them.
    void results(const std::string& lines) {
        sandbox.write("Temp/search.res", lines);
        form->LoadSearchResults();
    }
    void press(int row) {
        form->foundMp3List.setSelected(row);
        form->downloadButton1Click();
    }
    std::string insertLine(const std::string& owner, const std::string& file, const std::string& size) const {
        return "230 REQUEST|INSERT|petras|" + owner + "|" + file + "|" + size + "|" + form->ftpServer + "|";
    }

    std::unique_ptr<ScriptedIndexServer> server;
};

TEST_F(RequestLines, TheDownloadActionAddsARowAndQueuesTheInsertLine) {
    const std::string content = RandomBytes(4000, 21);
    sandbox.write("ftp/song.mp3", content);
    form->ftpServer = "192.0.2.5";
    // The same owner and file twice: the last record names the host.
    results("127.0.0.250|jonas|Artist|Song|NULL|2001|128|4000|NULL|song.mp3\r\n" + address +
            "|jonas|Artist|Song|NULL|2001|128|4000|NULL|song.mp3\r\n");
    ASSERT_EQ(form->foundMp3List.Count(), 2);

    press(0);
    EXPECT_EQ(form->foundMp3List.Item(0).imageIndex, 5);
    ASSERT_EQ(downloads().Count(), 1);
    EXPECT_EQ(downloads().Item(0).subItems,
              (std::vector<std::string>{"jonas", "song.mp3", "3 KB", "0", "0", "00:00:00", "0 Kb/s", "Connecting"}));
    EXPECT_EQ(form->requestQueue,
              (std::vector<std::string>{"230 REQUEST|INSERT|petras|jonas|song.mp3|4000|192.0.2.5|"}));
    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done"));
    EXPECT_EQ(sandbox.read("Downloaded/song.mp3"), content);

    press(1);  // the same file again
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Jus jau siuncates tokia byla");
    EXPECT_EQ(dialogs.messages[0].caption, "Sondrel");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Information);
    EXPECT_EQ(downloads().Count(), 1);
    // Done before its INSERT went out: neither line is sent, and the owner is
    // never asked for a file that is here already.
    EXPECT_TRUE(form->requestQueue.empty());
    EXPECT_EQ(form->foundMp3List.Item(1).imageIndex, 5);

    form->foundMp3List.setSelected(-1);
    form->downloadButton1Click();  // no selection: nothing
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(RequestLines, AResultWithoutItsRecordGetsTheItemIndexWarning) {
    results("h|NULL|A|S|Al|2001|128|100|NULL|x.mp3\r\n");
    press(0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "There was an error in item index");
    EXPECT_EQ(dialogs.messages[0].caption, "sondrel");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Warning);
    EXPECT_EQ(form->foundMp3List.Item(0).imageIndex, 0);
    EXPECT_EQ(downloads().Count(), 0);
    EXPECT_TRUE(form->requestQueue.empty());
}

TEST_F(RequestLines, AResultNamedOutOfTheFolderOrWithoutANumberIsNotRequested) {
    results(address + "|jonas|A|S|Al|2001|128|100|NULL|../x.mp3\r\n" + address +
            "|jonas|A|S|Al|2001|128|many|NULL|y.mp3\r\n");
    press(0);
    press(1);
    EXPECT_EQ(downloads().Count(), 0);
    EXPECT_TRUE(form->requestQueue.empty());
    EXPECT_TRUE(debugLogged("Transfer refused. Not a plain file name: ../x.mp3"));
    EXPECT_TRUE(debugLogged("Transfer refused. Size is not a decimal number: many"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RequestLines, AFullEngineShowsItsMessageAndTheRequestIsQueuedAllTheSame) {
    const std::string nowhere = TestLoopbackAddress(7);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(form->downloadPool->AddDownload(nowhere, std::to_string(i) + ".mp3", "1", "ona"));
    results(address + "|jonas|A|S|Al|2001|128|100|NULL|x.mp3\r\n");
    press(0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Priimamu bylu limitas pasiektas");
    EXPECT_EQ(form->requestQueue, (std::vector<std::string>{insertLine("jonas", "x.mp3", "100")}));
}

TEST_F(RequestLines, QueuedRequestsGoOutOneAtATimeNewestFirst) {
    results(address + "|jonas|A|S|Al|2001|128|100|NULL|first.mp3\r\n" + address +
            "|ona|A|S|Al|2001|128|200|NULL|second.mp3\r\n");
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->SendMp3Request.stop();
    press(0);
    press(1);
    ASSERT_EQ(form->requestQueue.size(), 2u);

    server->configure([](S::Script& s) { s.requestAnswer = std::nullopt; });  // hold the first answer
    form->SendMp3RequestTimer();
    EXPECT_EQ(form->requestState, 6);
    EXPECT_EQ(form->downloadLabel.Text(), "Sending mp3 request...");
    EXPECT_FALSE(form->SendMp3Request.isActive());
    ASSERT_TRUE(server->waitForLine(S::Session, "230 REQUEST\\|INSERT\\|.*"));
    form->SendMp3RequestTimer();  // busy: nothing more goes out
    RunEventsFor(200);

    std::vector<std::string> requests;
    for (const std::string& line : server->lines(S::Session))
        if (line.rfind("230 REQUEST|", 0) == 0) requests.push_back(line);
    EXPECT_EQ(requests, (std::vector<std::string>{insertLine("ona", "second.mp3", "200")}));

    server->configure([](S::Script& s) { s.requestAnswer = "REQUEST OK"; });
    server->sendBlock(S::Session, "REQUEST OK");  // the answer: the timer goes on with the next line
    ASSERT_TRUE(server->waitForLine(S::Session, "230 REQUEST\\|INSERT\\|petras\\|jonas\\|first.mp3\\|.*"));
    EXPECT_TRUE(form->requestQueue.empty());
    ASSERT_TRUE(WaitUntil([&] { return form->downloadLabel.Text() == "mp3 request is succesfully sent"; }));
}

// What the index server hears of a request, whatever the user does while
// its lines wait: a cancel never arrives before the request it cancels.
struct RequestOrderCase {
    const char* name;
    // "download F" (the result row of F), "cancel F" (its download row),
    // "send" (every queued line, one per answer), "send held" (one line,
    // whose answer does not come), "drop" (the server closes the session;
    // the client logs in again and the server's download list brings a.mp3
    // back, as a server that recorded the held request would).
    std::vector<std::string> steps;
    std::vector<std::string> heard;  // "INSERT F" / "DELETE F", in order
};

void PrintTo(const RequestOrderCase& c, std::ostream* os) {
    *os << c.name;
}

class RequestOrder : public RequestLines, public ::testing::WithParamInterface<RequestOrderCase> {};

TEST_P(RequestOrder, TheServerHearsEachRequestsLinesInTheOrderTheyWereMade) {
    results(address + "|jonas|A|S|Al|2001|128|100|NULL|a.mp3\r\n" + address +
            "|ona|A|S|Al|2001|128|200|NULL|b.mp3\r\n");
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->SendMp3Request.stop();
    form->UploadListRefresh.stop();
    for (const std::string& step : GetParam().steps) {
        const std::string file = step.substr(step.find(' ') + 1);
        if (step.rfind("download ", 0) == 0) {
            press(file == "a.mp3" ? 0 : 1);
        } else if (step.rfind("cancel ", 0) == 0) {
            select(downloads(), file);
            form->CancelDownloadButtonClick();
        } else if (step == "send held") {
            server->configure([](S::Script& s) { s.requestAnswer = std::nullopt; });
            const size_t heardBefore = server->lines(S::Session).size();
            form->SendMp3RequestTimer();
            ASSERT_EQ(form->requestState, 6);
            ASSERT_TRUE(WaitUntil([&] { return server->lines(S::Session).size() > heardBefore; }));
        } else if (step == "drop") {
            server->drop(S::Session);
            ASSERT_TRUE(WaitUntil([&] { return form->MyClient.State() != wsConnected; }));
            // Only now: the server might still answer the held line by a new script.
            server->configure([&](S::Script& s) {
                s.requestAnswer = "REQUEST OK";
                s.downloadList = address + ":a.mp3:100:jonas\r\n";
            });
            EXPECT_TRUE(form->SendMp3Request.isActive());
            form->SendMp3Request.stop();  // the steps send by hand
            ASSERT_TRUE(ConnectAndLogIn(*form, *server));
            form->UploadListRefresh.stop();
        } else {
            while (form->requestInFlight.HasLineToSend(form->requestQueue)) {
                form->SendMp3RequestTimer();
                ASSERT_TRUE(WaitUntil([&] { return form->requestState == -1; }));
                form->SendMp3Request.stop();
            }
        }
    }
    EXPECT_TRUE(form->requestQueue.empty());
    RunEventsFor(100);
    std::vector<std::string> heard;
    for (const std::string& line : server->lines(S::Session)) {
        if (line.rfind("230 REQUEST|", 0) != 0) continue;
        const std::string kind = line.substr(12, 6);
        const size_t fileStart = line.find(".mp3|") == std::string::npos ? 0 : line.rfind('|', line.find(".mp3|")) + 1;
        heard.push_back(kind + " " + line.substr(fileStart, line.find(".mp3|") + 4 - fileStart));
    }
    EXPECT_EQ(heard, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestOrder,
    ::testing::Values(
        RequestOrderCase{"CancelledBeforeSentIsNeverHeard", {"download a.mp3", "cancel a.mp3", "send"}, {}},
        RequestOrderCase{"OnlyTheCancelledOneIsDropped",
                         {"download a.mp3", "download b.mp3", "cancel a.mp3", "send"},
                         {"INSERT b.mp3"}},
        RequestOrderCase{
            "OthersKeepNewestFirst", {"download a.mp3", "download b.mp3", "send"}, {"INSERT b.mp3", "INSERT a.mp3"}},
        RequestOrderCase{"CancelAfterSendingIsHeardAfterTheRequest",
                         {"download a.mp3", "send", "cancel a.mp3", "send"},
                         {"INSERT a.mp3", "DELETE a.mp3"}},
        RequestOrderCase{"RequestedAgainBeforeTheCancelLeftComesAfterIt",
                         {"download a.mp3", "send", "cancel a.mp3", "download a.mp3", "download b.mp3", "send"},
                         {"INSERT a.mp3", "INSERT b.mp3", "DELETE a.mp3", "INSERT a.mp3"}},
        // A line whose answer a closed session cut off is sent again, before
        // everything queued meanwhile; the server may have it already, so a
        // cancel never takes it back unheard.
        RequestOrderCase{"UnansweredIsSentAgainFirstAfterTheNextLogin",
                         {"download a.mp3", "download b.mp3", "send held", "drop", "send"},
                         {"INSERT b.mp3", "INSERT b.mp3", "INSERT a.mp3"}},
        RequestOrderCase{"CancelWhileUnansweredFollowsTheResentRequest",
                         {"download a.mp3", "send held", "cancel a.mp3", "drop", "send"},
                         {"INSERT a.mp3", "INSERT a.mp3", "DELETE a.mp3"}},
        RequestOrderCase{"CancelAfterTheDropStillReachesTheServer",
                         {"download a.mp3", "send held", "drop", "cancel a.mp3", "send"},
                         {"INSERT a.mp3", "INSERT a.mp3", "DELETE a.mp3"}},
        RequestOrderCase{"RequestedAgainWhileUnansweredComesAfterTheCancel",
                         {"download a.mp3", "send held", "cancel a.mp3", "download a.mp3", "drop", "send"},
                         {"INSERT a.mp3", "INSERT a.mp3", "DELETE a.mp3", "INSERT a.mp3"}}),
    [](const ::testing::TestParamInfo<RequestOrderCase>& info) { return std::string(info.param.name); });

TEST_F(RequestLines, TheUploadListIsAskedForOnlyWhenTheSessionIsIdle) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    server->configure([](S::Script& s) { s.uploadList = std::nullopt; });
    form->UploadListRefreshTimer();
    EXPECT_EQ(form->requestState, 8);
    ASSERT_TRUE(server->waitForLine(S::Session, "230 UPLOADLIST"));
    form->UploadListRefreshTimer();
    RunEventsFor(200);
    int asked = 0;
    for (const std::string& line : server->lines(S::Session)) asked += line == "230 UPLOADLIST";
    EXPECT_EQ(asked, 1);
}

TEST_F(RequestLines, EachSelectedResultIsQueuedAndAFileAlreadyComingIsToldOnce) {
    form->ftpServer = "192.0.2.5";
    results(address + "|jonas|A|One|NULL|2001|128|1000|NULL|one.mp3\r\n" + address +
            "|ona|B|Two|NULL|2001|128|2000|NULL|two.mp3\r\n" + address +
            "|jonas|C|Three|NULL|2001|128|3000|NULL|three.mp3\r\n");
    ASSERT_EQ(form->foundMp3List.Count(), 3);
    form->foundMp3List.setSelectedRows({0, 2}, 2);
    form->downloadButton1Click();
    ASSERT_EQ(downloads().Count(), 2);
    EXPECT_EQ(downloads().Item(0).subItem(1), "one.mp3");
    EXPECT_EQ(downloads().Item(1).subItem(1), "three.mp3");
    EXPECT_EQ(form->requestQueue, (std::vector<std::string>{insertLine("jonas", "one.mp3", "1000"),
                                                            insertLine("jonas", "three.mp3", "3000")}));
    EXPECT_EQ(form->foundMp3List.Item(0).imageIndex, 5);
    EXPECT_EQ(form->foundMp3List.Item(1).imageIndex, 0);
    EXPECT_EQ(form->foundMp3List.Item(2).imageIndex, 5);

    // All three again: the new one is queued, the two coming are told of once.
    form->foundMp3List.setSelectedRows({0, 1, 2}, 0);
    form->downloadButton1Click();
    EXPECT_EQ(downloads().Count(), 3);
    EXPECT_EQ(form->requestQueue.size(), 3u);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Jus jau siuncates tokia byla");
}

TEST_F(RequestLines, TheTransferButtonsActOnEverySelectedDownload) {
    form->ftpServer = address;
    results(address + "|jonas|A|One|NULL|2001|128|1000|NULL|one.mp3\r\n" + address +
            "|jonas|B|Two|NULL|2001|128|2000|NULL|two.mp3\r\n" + address +
            "|jonas|C|Three|NULL|2001|128|3000|NULL|three.mp3\r\n");
    form->foundMp3List.setSelectedRows({0, 1, 2}, 0);
    form->downloadButton1Click();
    ASSERT_EQ(downloads().Count(), 3);
    // None is on the FTP server: each waits.
    ASSERT_TRUE(WaitUntil([&] {
        for (const TListItem& item : downloads().Items())
            if (item.subItem(7) != "Queued") return false;
        return true;
    }));
    form->requestQueue.clear();
    downloads().setSelectedRows({0, 2}, 0);
    form->CancelDownloadButtonClick();
    ASSERT_EQ(downloads().Count(), 1);
    EXPECT_EQ(downloads().Item(0).subItem(1), "two.mp3");
    EXPECT_EQ(form->requestQueue.size(), 2u);
    EXPECT_TRUE(dialogs.messages.empty());

    // Without a selection the engine says that no download has that id, as before.
    downloads().setSelected(-1);
    form->PauseDownloadButtonClick();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Unable to stop download. Download Id not found: -1 Pool Id is: Null");
}

// However the session ends while a request line awaits its answer, the
// line is the client's still: after the next login it goes out again, by
// the timer alone, and the lines queued meanwhile follow it.
struct CutOffCase {
    const char* name;
    std::string reply;  // what the server says on the request line; empty: it closes the connection
};

void PrintTo(const CutOffCase& c, std::ostream* os) {
    *os << c.name;
}

class CutOffRequest : public RequestLines, public ::testing::WithParamInterface<CutOffCase> {};

TEST_P(CutOffRequest, TheLineIsSentAgainAfterTheNextLoginAndTheQueueGoesOn) {
    const std::string rows = address + "|jonas|A|S|Al|2001|128|100|NULL|a.mp3\r\n" + address +
                             "|ona|A|S|Al|2001|128|200|NULL|b.mp3\r\n" + address +
                             "|jonas|A|S|Al|2001|128|300|NULL|c.mp3\r\n";
    results(rows);
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->UploadListRefresh.stop();
    press(0);
    press(1);
    server->configure([](S::Script& s) { s.requestAnswer = std::nullopt; });
    form->SendMp3RequestTimer();
    ASSERT_TRUE(server->waitForLine(S::Session, "230 REQUEST\\|INSERT\\|petras\\|ona\\|b.mp3\\|.*"));

    if (GetParam().reply.empty())
        server->drop(S::Session);
    else
        server->sendLine(S::Session, GetParam().reply);
    ASSERT_TRUE(WaitUntil([&] { return form->MyClient.State() != wsConnected && form->requestState == 0; }));
    EXPECT_EQ(form->downloadLabel.Text(), "Not Connected");
    results(rows);  // the close emptied the result list
    press(2);       // queued while no session is up

    server->clearReceived();
    server->configure([](S::Script& s) { s.requestAnswer = "REQUEST OK"; });
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    const auto requests = [&] {
        std::vector<std::string> heard;
        for (const std::string& line : server->lines(S::Session))
            if (line.rfind("230 REQUEST|", 0) == 0) heard.push_back(line);
        return heard;
    };
    ASSERT_TRUE(WaitUntil([&] { return requests().size() >= 3 && form->requestState == -1; }, 20000));
    EXPECT_EQ(requests(),
              (std::vector<std::string>{insertLine("ona", "b.mp3", "200"), insertLine("jonas", "c.mp3", "300"),
                                        insertLine("jonas", "a.mp3", "100")}));
    EXPECT_TRUE(form->requestQueue.empty());
    EXPECT_FALSE(form->requestInFlight.HasLineToSend(form->requestQueue));
    EXPECT_EQ(form->downloadLabel.Text(), "mp3 request is succesfully sent");
    EXPECT_TRUE(form->SendMp3Request.isActive());
}

INSTANTIATE_TEST_SUITE_P(Cases, CutOffRequest,
                         ::testing::Values(CutOffCase{"ConnectionClosed", ""},
                                           CutOffCase{"ServerBusy", "402 Server is busy"},
                                           CutOffCase{"TimedOut", "401"}),
                         [](const ::testing::TestParamInfo<CutOffCase>& info) { return std::string(info.param.name); });

// A fatal answer forgets the server and leaves the session idle with no
// connection: a queued line must wait for the next server, not go nowhere.
TEST_F(RequestLines, AQueuedLineWaitsForTheNextServerAfterAFatalAnswer) {
    results(address + "|jonas|A|S|Al|2001|128|100|NULL|a.mp3\r\n");
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->UploadListRefresh.stop();
    press(0);
    server->sendLine(S::Session, "404 Maintenance tonight");
    ASSERT_TRUE(WaitUntil([&] { return form->MyClient.State() != wsConnected && form->serverAddress.empty(); }));
    ASSERT_EQ(form->requestState, -1);
    form->SendMp3RequestTimer();
    EXPECT_EQ(form->requestQueue, (std::vector<std::string>{insertLine("jonas", "a.mp3", "100")}));
    EXPECT_EQ(form->requestState, -1);

    server->clearReceived();
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));  // the user picks a server again
    ASSERT_TRUE(server->waitForLine(S::Session, "230 REQUEST\\|INSERT\\|petras\\|jonas\\|a.mp3\\|.*"));
    EXPECT_TRUE(form->requestQueue.empty());
}

}  // namespace
