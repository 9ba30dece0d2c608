#include <gtest/gtest.h>

#include "library_test_helpers.h"
#include "support/loopback.h"
#include "support/scripted_index_server.h"
#include "support/wait.h"

namespace {

std::vector<std::string> QueueLines(const Sandbox& sandbox) {
    const std::string text = sandbox.read("Temp/mymp3.que");
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

void AddRows(TMainForm& form, int count) {
    for (int i = 0; i < count; ++i) {
        char artist[16];
        std::snprintf(artist, sizeof artist, "Artist %03d", i);
        form.InsertMp3Row(Row(artist, "Song"));
    }
}

int Marked(const TListView& list, int image) {
    int n = 0;
    for (const auto& item : list.Items()) n += item.imageIndex == image;
    return n;
}

TEST(UploadQueue, ABatchTakesUpToFiftyUnsentRowsInListOrder) {
    LibraryForm f;
    AddRows(f.form, 120);
    f.form.MyMp3Files.setImageIndex(0, 7);  // already sent
    f.form.ftpServer = "ftp.example.lt";
    f.form.PrepareMp3Queue();

    const auto lines = QueueLines(f.sandbox);
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[0],
              "230 POST|ftp.example.lt|Jonas|Artist 001|Song|NULL|2001|128|1000|NULL|"
              "Artist 001 - Song.mp3|/srv/music/|");
    EXPECT_EQ(lines[49].substr(0, 40), "230 POST|ftp.example.lt|Jonas|Artist 050");
    EXPECT_EQ(Marked(f.form.MyMp3Files, 7), 51);
    EXPECT_EQ(f.form.MyMp3Files.Item(51).imageIndex, 0);
    EXPECT_TRUE(f.form.SendMp3Timer.isActive());
    EXPECT_TRUE(f.logged("Initiating mp3 file sending"));

    // A batch is pending: no second one.
    f.form.PrepareMp3Queue();
    EXPECT_TRUE(f.logged("Cant prepare mp3 list for send. Already sending"));
    EXPECT_EQ(Marked(f.form.MyMp3Files, 7), 51);
}

TEST(UploadQueue, BeforeTheFirstLoginTheFtpServerIsEmptyAndAnEmptyBatchStopsTheRefresh) {
    LibraryForm f;
    AddRows(f.form, 2);
    f.form.Mp3ListRefresh.start();
    f.form.PrepareMp3Queue();
    EXPECT_EQ(QueueLines(f.sandbox)[0].substr(0, 27), "230 POST||Jonas|Artist 000|");
    EXPECT_TRUE(f.form.Mp3ListRefresh.isActive());

    f.form.SendMp3Timer.stop();
    f.form.PrepareMp3Queue();  // nothing left to take
    EXPECT_EQ(f.sandbox.read("Temp/mymp3.que"), "");
    EXPECT_TRUE(f.form.SendMp3Timer.isActive());
    EXPECT_FALSE(f.form.Mp3ListRefresh.isActive());
}

TEST(UploadQueue, TheRefreshWaitsForAScanAndNeedsRows) {
    LibraryForm f;
    f.form.Mp3ListRefreshTimer();
    EXPECT_EQ(f.debug, (std::vector<std::string>{"refreshing mp3 list on server", "No Mp3 files found"}));
    EXPECT_FALSE(f.form.SendMp3Timer.isActive());

    AddRows(f.form, 1);
    f.form.SearchMyMp3Button.setEnabled(false);
    f.debug.clear();
    f.form.Mp3ListRefreshTimer();
    EXPECT_EQ(f.debug, (std::vector<std::string>{"refreshing mp3 list on server",
                                                 "Already generating mp3 list. will try again"}));
    EXPECT_TRUE(f.form.Mp3ListRefresh.isActive());

    f.form.SearchMyMp3Button.setEnabled(true);
    f.form.Mp3ListRefreshTimer();
    EXPECT_FALSE(f.form.Mp3ListRefresh.isActive());
    EXPECT_TRUE(f.form.SendMp3Timer.isActive());
    EXPECT_EQ(QueueLines(f.sandbox).size(), 1u);
}

TEST(UploadQueue, ABatchWaitsForAnIdleSessionAndIsCancelledWithoutOne) {
    LibraryForm f;
    AddRows(f.form, 3);
    f.form.PrepareMp3Queue();
    f.form.requestState = 0;  // another exchange is outstanding
    f.form.SendMp3TimerTimer();
    EXPECT_TRUE(f.form.SendMp3Timer.isActive());

    f.form.requestState = -1;
    f.form.SendMp3TimerTimer();
    EXPECT_FALSE(f.form.SendMp3Timer.isActive());
    EXPECT_EQ(f.form.requestState, -1);
    EXPECT_TRUE(f.logged("Not connected to server. Canceling mp3 file sending"));
    // Given back: not sent, so offered again.
    EXPECT_EQ(Marked(f.form.MyMp3Files, 0), 3);
}

TEST(UploadQueue, AMissingQueueFileCancelsTheBatch) {
    ScriptedIndexServer server(TestLoopbackAddress());
    ASSERT_TRUE(server.listening());
    LibraryForm f;
    ASSERT_TRUE(ConnectAndLogIn(f.form, server));
    f.form.SendMp3TimerTimer();  // no queue file was ever written
    EXPECT_TRUE(f.logged("Mp3 que list not found. Canceling mp3 file sending"));
    EXPECT_EQ(f.form.requestState, -1);
    EXPECT_TRUE(server.clientBlocks().empty());
}

// A first start: the scan's batch is made while the profile has no name and
// no session has named its FTP server; the user then fills the profile in.
TEST(UploadQueue, ABatchMadeBeforeTheProfileAndTheLoginGoesInTheNameTheSessionLoggedInWith) {
    ScriptedIndexServer server(TestLoopbackAddress());
    ASSERT_TRUE(server.listening());
    LibraryForm f("");
    AddRows(f.form, 3);
    f.form.PrepareMp3Queue();
    EXPECT_EQ(QueueLines(f.sandbox)[0].substr(0, 22), "230 POST|||Artist 000|");
    f.form.person->name = "Jonas";
    std::vector<std::string> labels;
    QObject::connect(&f.form.FindLabel, &TLabel::changed, [&] { labels.push_back(f.form.FindLabel.Text()); });
    ASSERT_TRUE(ConnectAndLogIn(f.form, server));
    ASSERT_TRUE(WaitUntil([&] { return server.posts().size() == 3 && f.form.requestState == -1; }, 30000));
    for (const std::string& post : server.posts())
        EXPECT_EQ(post.rfind("230 POST|" + server.address() + "|Jonas|Artist 00", 0), 0u) << post;
    EXPECT_TRUE(f.logged("The mp3 list batch was made for user \"\" and ftp server \"\": written again for Jonas and " +
                         server.address()));
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "Mp3 sarasas ( 3 / 3 ) nusiustas.");
}

TEST(UploadQueue, RowsOfABatchWaitingForItsAnswerAreNotCountedAsSent) {
    LibraryForm f;
    AddRows(f.form, 4);
    f.form.MyMp3Files.setImageIndex(3, 7);  // sent in an earlier batch
    f.form.PrepareMp3Queue();
    EXPECT_EQ(Marked(f.form.MyMp3Files, 7), 4);
    EXPECT_EQ(f.form.listBatch.sentRows(f.form.MyMp3Files), 1);
    f.form.MyMp3FilesColumnClick(1);  // the list moves meanwhile
    f.form.listBatch.accepted();
    EXPECT_EQ(f.form.listBatch.sentRows(f.form.MyMp3Files), 4);
}

// The server's room for this user's list is full: it takes part of a batch
// and says so. The session goes on; the count is what the server took.
TEST(UploadQueue, ABatchTakenOnlyInPartCountsWhatWasTakenAndEndsTheSendingNotTheSession) {
    ScriptedIndexServer server(TestLoopbackAddress());
    ASSERT_TRUE(server.listening());
    server.configure(
        [](ScriptedIndexServer::Script& s) { s.postAnswer = "DATA ERROR list memory full: 30 of 50 files taken"; });
    LibraryForm f;
    AddRows(f.form, 120);
    ASSERT_TRUE(ConnectAndLogIn(f.form, server));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return server.clientBlocks().size() == 1 && f.form.requestState == -1 && !f.form.SendMp3Timer.isActive();
        },
        30000));
    EXPECT_FALSE(f.form.Mp3ListRefresh.isActive());  // no second batch comes
    EXPECT_EQ(f.form.FindLabel.Text(), "Mp3 sarasas ( 30 / 120 ) nusiustas: serveris daugiau nepriima");
    EXPECT_EQ(f.form.MyClient.State(), wsConnected);
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_TRUE(
        f.logged("The server took only part of the mp3 list: DATA ERROR list memory full: 30 of 50 files "
                 "taken; no more of it is sent in this session"));
}

TEST(UploadQueue, OnlyAnAnswerThatSaysHowManyWereTakenIsAPartialTake) {
    const std::pair<const char*, int> answers[] = {
        {"DATA ERROR list memory full: 30 of 50 files taken", 30},
        {"DATA ERROR at most 20000 files a user: 0 of 50 files taken\r\n", 0},
        {"DATA ERROR bad block", -1},
        {"DATA OK", -1},
        {"DATA ERROR x: -3 of 50 files taken", -1},
        {"DATA ERROR x: 99999999999 of 50 files taken", -1}};
    for (const auto& [answer, taken] : answers) EXPECT_EQ(ListBatch::TakenOf(answer), taken) << answer;
}

TEST(UploadQueue, ThreeBatchesOfFiftyFiftyAndTwentyReachTheServer) {
    ScriptedIndexServer server(TestLoopbackAddress());
    ASSERT_TRUE(server.listening());
    LibraryForm f;
    AddRows(f.form, 120);
    std::vector<std::string> labels;
    QObject::connect(&f.form.FindLabel, &TLabel::changed, [&] { labels.push_back(f.form.FindLabel.Text()); });
    ASSERT_TRUE(ConnectAndLogIn(f.form, server));  // the login starts Mp3ListRefresh

    ASSERT_TRUE(WaitUntil(
        [&] {
            return Marked(f.form.MyMp3Files, 7) == 120 && f.form.requestState == -1 &&
                   !f.form.Mp3ListRefresh.isActive() && !f.form.SendMp3Timer.isActive() &&
                   server.clientBlocks().size() == 3;
        },
        30000));
    const auto blocks = server.clientBlocks();
    auto lineCount = [](const std::string& block) {
        int n = 0;
        for (size_t at = 0; (at = block.find("\r\n", at)) != std::string::npos; at += 2) ++n;
        return n;
    };
    EXPECT_EQ(lineCount(blocks[0]), 50);
    EXPECT_EQ(lineCount(blocks[1]), 50);
    EXPECT_EQ(lineCount(blocks[2]), 20);
    const auto posts = server.posts();
    ASSERT_EQ(posts.size(), 120u);
    EXPECT_EQ(posts[119], "230 POST|" + server.address() +
                              "|Jonas|Artist 119|Song|NULL|2001|128|1000|NULL|"
                              "Artist 119 - Song.mp3|/srv/music/|");
    std::vector<std::string> done;
    for (const auto& l : labels)
        if (l.find("nusiustas") != std::string::npos) done.push_back(l);
    EXPECT_EQ(done,
              (std::vector<std::string>{"Mp3 sarasas ( 50 / 120 ) nusiustas.", "Mp3 sarasas ( 100 / 120 ) nusiustas.",
                                        "Mp3 sarasas ( 120 / 120 ) nusiustas."}));
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Siunciame MP3 Sarasa..."), 3);
}

}  // namespace
