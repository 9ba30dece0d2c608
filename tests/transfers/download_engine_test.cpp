// The download engine against a real FTP server.

#include <QTimer>
#include <filesystem>

#include "support/scripted_tcp_server.h"
#include "transfer_fixture.h"

namespace {

class DownloadEngine : public TransferTest {
protected:
    bool add(const std::string& file, const std::string& size, const std::string& owner = "jonas") {
        return form->downloadPool->AddDownload(address, file, size, owner);
    }
    bool add(const std::string& file, size_t size) { return add(file, std::to_string(size)); }
    // As a user's click: from the event loop, while the transfer goes on.
    void Click(std::function<void()> act) { QTimer::singleShot(0, form.get(), std::move(act)); }
};

TEST_F(DownloadEngine, AWholeDownloadEndsDoneInDownloadedAndQueuesItsDelete) {
    const std::string content = RandomBytes(3 * 1024 * 1024 + 17, 1);
    sandbox.write("ftp/song.mp3", content);
    RowWatch watch(downloads());

    ASSERT_TRUE(add("song.mp3", content.size()));
    ASSERT_EQ(downloads().Count(), 1);
    EXPECT_EQ(downloads().Item(0).caption, "0");
    EXPECT_EQ(downloads().Item(0).imageIndex, 5);
    EXPECT_EQ(downloads().Item(0).subItems,
              (std::vector<std::string>{"jonas", "song.mp3", "3072 KB", "0", "0", "00:00:00", "0 Kb/s", "Connecting"}));

    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done"));
    EXPECT_EQ(sandbox.read("Downloaded/song.mp3"), content);
    EXPECT_FALSE(sandbox.exists(partial("jonas", "song.mp3", content.size())));
    const TListItem& row = downloads().Item(0);
    EXPECT_EQ(row.imageIndex, 0);
    EXPECT_EQ(row.subItem(3), "3072 KB");
    EXPECT_EQ(row.subItem(4), "100");
    EXPECT_TRUE(watch.saw("song.mp3 Connected"));
    EXPECT_EQ(form->requestQueue, (std::vector<std::string>{deleteLine("jonas", "song.mp3", content.size())}));
    EXPECT_TRUE(debugLogged("Trying to download file: song.mp3 from Ip: " + address));
    EXPECT_TRUE(debugLogged("ftp download Request done"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DownloadEngine, ResumesFromAPartialLocalFile) {
    const std::string content = RandomBytes(2 * 1024 * 1024 + 5, 2);
    const size_t have = 1500000;
    sandbox.write("ftp/song.mp3", content);
    sandbox.write(partial("jonas", "song.mp3", content.size()), content.substr(0, have));
    std::vector<std::string> counts;
    RowWatch watch(downloads());
    watch.onChange = [&](int, const TListItem& item) {
        if (counts.empty() || counts.back() != item.subItem(3)) counts.push_back(item.subItem(3));
    };

    ASSERT_TRUE(add("song.mp3", content.size()));
    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done"));
    EXPECT_EQ(sandbox.read("Downloaded/song.mp3"), content);
    // The counts start at what was already there, not at 0.
    ASSERT_GE(counts.size(), 2u);
    EXPECT_EQ(counts[0], "0");
    EXPECT_GE(std::stol(counts[1]), static_cast<long>(have / 1024)) << counts[1];
}

TEST_F(DownloadEngine, AFileNotOnTheServerWaitsQueuedAndTheRetryFetchesItOnceItIsThere) {
    ASSERT_TRUE(add("later.mp3", 4000));
    ASSERT_TRUE(waitForStatus(downloads(), "later.mp3", "Queued"));
    EXPECT_EQ(downloads().Item(0).imageIndex, 6);
    EXPECT_TRUE(form->requestQueue.empty());
    EXPECT_FALSE(sandbox.exists("Downloaded/later.mp3"));

    form->Mp3ReceiveRetryTimerTimer();  // not there yet: back to waiting
    EXPECT_EQ(statusOf(downloads(), "later.mp3"), "Queued");
    EXPECT_TRUE(debugLogged("Trying to resume download"));

    const std::string content = RandomBytes(4000, 3);
    sandbox.write("ftp/later.mp3", content);
    RowWatch watch(downloads());
    form->Mp3ReceiveRetryTimerTimer();
    ASSERT_TRUE(waitForStatus(downloads(), "later.mp3", "Done"));
    EXPECT_TRUE(watch.saw("later.mp3 Resuming..."));
    EXPECT_EQ(sandbox.read("Downloaded/later.mp3"), content);
    EXPECT_EQ(form->requestQueue, (std::vector<std::string>{deleteLine("jonas", "later.mp3", 4000)}));
}

TEST_F(DownloadEngine, AnEmptyFileShowsNoPercentAndIsDoneAtTheFirstClose) {
    sandbox.write("ftp/empty.mp3", "");
    ASSERT_TRUE(add("empty.mp3", "0"));
    ASSERT_TRUE(waitForStatus(downloads(), "empty.mp3", "Done"));
    EXPECT_EQ(downloads().Item(0).subItem(4), "0");
    EXPECT_EQ(downloads().Item(0).subItem(2), "0");
    EXPECT_TRUE(sandbox.exists("Downloaded/empty.mp3"));
    EXPECT_EQ(form->requestQueue.size(), 1u);
}

TEST_F(DownloadEngine, AQuoteIsAskedForAsAnApostropheAndStoredAsATilde) {
    const std::string content = RandomBytes(5000, 4);
    sandbox.write("ftp/it's.mp3", content);
    ASSERT_TRUE(add("it\"s.mp3", content.size()));
    ASSERT_TRUE(waitForStatus(downloads(), "it\"s.mp3", "Done"));
    EXPECT_EQ(sandbox.read("Downloaded/it~s.mp3"), content);
    EXPECT_TRUE(debugLogged("Trying to download file: it's.mp3 from Ip: "));
    EXPECT_EQ(form->requestQueue, (std::vector<std::string>{deleteLine("jonas", "it\"s.mp3", content.size())}));
}

TEST_F(DownloadEngine, AFileAlreadyInDownloadedStaysAndTheNewOneGoesBesideItUnderAFreeName) {
    const std::string content = RandomBytes(3000, 5);
    sandbox.write("ftp/song.mp3", content);
    sandbox.write("Downloaded/song.mp3", "mine");
    sandbox.write("Downloaded/song (2).mp3", "mine too");
    ASSERT_TRUE(add("song.mp3", content.size()));
    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done: song (3).mp3"));
    EXPECT_EQ(downloads().Item(0).imageIndex, 0);
    EXPECT_EQ(sandbox.read("Downloaded/song.mp3"), "mine");
    EXPECT_EQ(sandbox.read("Downloaded/song (2).mp3"), "mine too");
    EXPECT_EQ(sandbox.read("Downloaded/song (3).mp3"), content);
    EXPECT_FALSE(sandbox.exists(partial("jonas", "song.mp3", content.size())));
    EXPECT_EQ(debugCount("Downloaded/song.mp3 already exists: the done file is Downloaded/song (3).mp3"), 1);
    EXPECT_EQ(form->requestQueue, (std::vector<std::string>{deleteLine("jonas", "song.mp3", content.size())}));
}

TEST_F(DownloadEngine, AFinishedFileThatCannotBeMovedIsNotDoneAndWaits) {
    // The name is taken in Downloaded and a numbered name would be too long
    // for the file system: the whole file cannot be placed.
    const std::string name = std::string(250, 'a') + ".mp3";
    const std::string content = RandomBytes(3000, 11);
    sandbox.write("ftp/" + name, content);
    sandbox.write("Downloaded/" + name, "mine");
    ASSERT_TRUE(add(name, content.size()));
    ASSERT_TRUE(WaitUntil([&] { return debugLogged("ftp download Request done"); }));
    EXPECT_EQ(statusOf(downloads(), name), "Queued");
    EXPECT_EQ(downloads().Item(0).imageIndex, 6);
    EXPECT_EQ(debugCount("Unable to move done file to downloaded dir: "), 1);
    EXPECT_TRUE(form->requestQueue.empty());
    EXPECT_EQ(sandbox.read("Downloaded/" + name), "mine");
    EXPECT_EQ(sandbox.read(partial("jonas", name, content.size())), content);

    // Once the name is free the next attempt delivers the whole file at once.
    std::filesystem::remove(sandbox.path("Downloaded/" + name));
    form->Mp3ReceiveRetryTimerTimer();
    EXPECT_EQ(statusOf(downloads(), name), "Done");
    EXPECT_EQ(sandbox.read("Downloaded/" + name), content);
    EXPECT_EQ(form->requestQueue, (std::vector<std::string>{deleteLine("jonas", name, content.size())}));
}

TEST_F(DownloadEngine, MissingDownloadFoldersAreCreated) {
    std::filesystem::remove_all(sandbox.path("Downloaded"));
    const std::string content = RandomBytes(3000, 6);
    sandbox.write("ftp/song.mp3", content);
    ASSERT_TRUE(add("song.mp3", content.size()));
    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done"));
    EXPECT_EQ(sandbox.read("Downloaded/song.mp3"), content);
}

TEST_F(DownloadEngine, NamesThatLeadOutOfTheFolderAndSizesThatAreNoNumberGetNoDownload) {
    sandbox.write("ftp/evil.mp3", "x");
    const std::vector<std::pair<std::string, std::string>> refused = {{"../evil.mp3", "1"},
                                                                      {"a/b.mp3", "1"},
                                                                      {"..", "1"},
                                                                      {".", "1"},
                                                                      {"", "1"},
                                                                      {std::string("a\0b.mp3", 7), "1"},
                                                                      {"x\r\nDELE y", "1"},
                                                                      {"/etc/passwd", "1"},
                                                                      {"song.mp3", "abc"},
                                                                      {"song.mp3", "12a"},
                                                                      {"song.mp3", "-5"},
                                                                      {"song.mp3", ""},
                                                                      {"song.mp3", "99999999999999999999"}};
    for (const auto& [name, size] : refused) EXPECT_FALSE(add(name, size)) << name << " " << size;
    EXPECT_EQ(downloads().Count(), 0);
    EXPECT_TRUE(debugLogged("Transfer refused. Not a plain file name: ../evil.mp3"));
    EXPECT_TRUE(debugLogged("Transfer refused. Size is not a decimal number: abc"));
    RunEventsFor(300);
    EXPECT_FALSE(sandbox.exists("evil.mp3"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DownloadEngine, CancelQueuesTheDeleteKeepsThePartialFileAndANewRequestResumesFromIt) {
    const std::string content = RandomBytes(24 * 1024 * 1024, 7);
    sandbox.write("ftp/big.mp3", content);
    RowWatch watch(downloads());
    bool clicked = false;
    watch.onChange = [&](int, const TListItem& item) {
        if (!clicked && item.subItem(3) != "0" && item.subItem(7) == "Connected") {
            clicked = true;
            Click([&] {  // "Nutraukti" while the data flows
                select(downloads(), "big.mp3");
                form->CancelDownloadButtonClick();
            });
        }
    };
    ASSERT_TRUE(add("big.mp3", content.size()));
    ASSERT_TRUE(WaitUntil([&] { return downloads().Count() == 0; }));
    watch.onChange = nullptr;
    EXPECT_EQ(form->requestQueue, (std::vector<std::string>{deleteLine("jonas", "big.mp3", content.size())}));
    const size_t have = sandbox.read(partial("jonas", "big.mp3", content.size())).size();
    ASSERT_GT(have, 0u);
    ASSERT_LT(have, content.size());
    RunEventsFor(200);
    EXPECT_EQ(downloads().Count(), 0);  // nothing of the released download comes back

    // The owner's copy changes its first byte: only a resumed download keeps ours.
    std::string changed = content;
    changed[0] = static_cast<char>(~changed[0]);
    sandbox.write("ftp/big.mp3", changed);
    ASSERT_TRUE(add("big.mp3", content.size()));
    EXPECT_EQ(downloads().Item(0).caption, "0");
    ASSERT_TRUE(waitForStatus(downloads(), "big.mp3", "Done", 60000));
    EXPECT_TRUE(sandbox.read("Downloaded/big.mp3") == content);
}

TEST_F(DownloadEngine, PauseShowsAbortingThenStaysPausedUntilResumeWhichFinishesIt) {
    const std::string content = RandomBytes(24 * 1024 * 1024, 8);
    sandbox.write("ftp/big.mp3", content);
    RowWatch watch(downloads());
    bool paused = false;
    watch.onChange = [&](int, const TListItem& item) {
        if (!paused && item.subItem(3) != "0" && item.subItem(7) == "Connected") {
            paused = true;
            Click([&] {  // "Sustabdyti"
                select(downloads(), "big.mp3");
                form->PauseDownloadButtonClick();
            });
        }
    };
    ASSERT_TRUE(add("big.mp3", content.size()));
    ASSERT_TRUE(waitForStatus(downloads(), "big.mp3", "Paused"));
    EXPECT_EQ(rowOf(downloads(), "big.mp3")->imageIndex, 6);
    EXPECT_TRUE(watch.saw("big.mp3 Aborting..."));
    const size_t have = sandbox.read(partial("jonas", "big.mp3", content.size())).size();
    EXPECT_LT(have, content.size());
    EXPECT_EQ(sandbox.read("Temp/paused.dat"), "jonas|big.mp3|" + std::to_string(content.size()) + "\n");

    // The retry pass leaves a paused download waiting.
    watch.onChange = nullptr;
    form->Mp3ReceiveRetryTimerTimer();
    form->Mp3ReceiveRetryTimerTimer();
    EXPECT_EQ(statusOf(downloads(), "big.mp3"), "Paused");
    EXPECT_FALSE(watch.saw("big.mp3 Resuming..."));
    EXPECT_EQ(sandbox.read(partial("jonas", "big.mp3", content.size())).size(), have);

    // "Testi" resumes it where it stopped.
    select(downloads(), "big.mp3");
    form->ResumeDownloadButtonClick();
    ASSERT_TRUE(waitForStatus(downloads(), "big.mp3", "Done", 60000));
    EXPECT_TRUE(watch.saw("big.mp3 Resuming..."));
    EXPECT_TRUE(sandbox.read("Downloaded/big.mp3") == content);
    EXPECT_EQ(sandbox.read("Temp/paused.dat"), "");
}

TEST_F(DownloadEngine, APausedDownloadIsStillPausedAfterARestartAndCancelEndsThePause) {
    const std::string content = RandomBytes(64 * 1024, 9);
    sandbox.write("ftp/song.mp3", content);
    sandbox.write("ftp/other.mp3", content);
    sandbox.write("Temp/paused.dat", "jonas|song.mp3|" + std::to_string(content.size()) + "\n");
    // At the start, the download list names both again.
    ASSERT_TRUE(add("song.mp3", content.size()));
    ASSERT_TRUE(add("other.mp3", content.size()));
    ASSERT_TRUE(waitForStatus(downloads(), "other.mp3", "Done"));
    EXPECT_EQ(statusOf(downloads(), "song.mp3"), "Paused");
    EXPECT_EQ(rowOf(downloads(), "song.mp3")->imageIndex, 6);
    form->Mp3ReceiveRetryTimerTimer();
    EXPECT_EQ(statusOf(downloads(), "song.mp3"), "Paused");
    EXPECT_FALSE(sandbox.exists("Downloaded/song.mp3"));

    select(downloads(), "song.mp3");
    form->CancelDownloadButtonClick();
    EXPECT_EQ(rowOf(downloads(), "song.mp3"), nullptr);
    EXPECT_EQ(sandbox.read("Temp/paused.dat"), "");
    // Requested again, it is no longer paused.
    ASSERT_TRUE(add("song.mp3", content.size()));
    EXPECT_TRUE(waitForStatus(downloads(), "song.mp3", "Done"));
}

TEST_F(DownloadEngine, ReleasingADownloadWhosCallIsPendingLeavesNothingBehind) {
    const std::string content = RandomBytes(24 * 1024 * 1024, 9);
    sandbox.write("ftp/big.mp3", content);
    sandbox.write("ftp/small.mp3", "abc");

    // Cancelled before its first attempt started.
    ASSERT_TRUE(add("small.mp3", 3));
    select(downloads(), "small.mp3");
    form->CancelDownloadButtonClick();
    EXPECT_EQ(downloads().Count(), 0);

    // The session closes while a transfer runs: both engines go.
    RowWatch watch(downloads());
    bool clicked = false, closed = false;
    watch.onChange = [&](int, const TListItem& item) {
        if (!clicked && item.subItem(3) != "0") {
            clicked = true;
            Click([&] {
                closed = true;
                form->ReplaceTransferEngines();
            });
        }
    };
    ASSERT_TRUE(add("big.mp3", content.size()));
    ASSERT_TRUE(WaitUntil([&] { return closed; }));
    RunEventsFor(300);
    EXPECT_EQ(downloads().Count(), 0);
    EXPECT_FALSE(sandbox.exists("Downloaded/big.mp3"));
    EXPECT_FALSE(sandbox.exists("Downloaded/small.mp3"));
    EXPECT_TRUE(dialogs.messages.empty());
    // The fresh engine starts from slot 0.
    ASSERT_TRUE(add("small.mp3", 3));
    EXPECT_EQ(downloads().Item(0).caption, "0");
    ASSERT_TRUE(waitForStatus(downloads(), "small.mp3", "Done"));
}

TEST_F(DownloadEngine, ARetryPassStuckInOneTransferLetsTheNextTickResumeTheOthers) {
    // Both wait: nothing listens at the first host yet, the second file is not there.
    const std::string stuckHost = TestLoopbackAddress(3);
    ASSERT_TRUE(form->downloadPool->AddDownload(stuckHost, "a.mp3", "100", "jonas"));
    ASSERT_TRUE(add("b.mp3", 3000));
    ASSERT_TRUE(WaitUntil(
        [&] { return statusOf(downloads(), "a.mp3") == "Queued" && statusOf(downloads(), "b.mp3") == "Queued"; }));

    // Now the first host accepts and never greets: its resume waits for the time-out.
    ScriptedTcpServer silent(stuckHost, 1510, [](ScriptedConnection& c) { c.waitForPeerClose(); });
    ASSERT_TRUE(silent.listening());
    form->downloadPool->transferSlots[0]->ftp->Timeout = 8;
    const std::string content = RandomBytes(3000, 10);
    sandbox.write("ftp/b.mp3", content);
    RowWatch watch(downloads());
    form->Mp3ReceiveRetryTimer.start();
    ASSERT_TRUE(
        WaitUntil([&] { return watch.saw("b.mp3 Done") && statusOf(downloads(), "a.mp3") == "Queued"; }, 40000));
    EXPECT_EQ(sandbox.read("Downloaded/b.mp3"), content);

    // b was fetched while a's attempt was still waiting for its greeting.
    auto at = [&](const std::string& state, size_t from = 0) {
        for (size_t i = from; i < watch.states.size(); ++i)
            if (watch.states[i] == state) return i;
        return watch.states.size();
    };
    const size_t aConnected = at("a.mp3 Connected");
    const size_t bDone = at("b.mp3 Done");
    const size_t aEnded = std::min(at("a.mp3 Closed", aConnected), at("a.mp3 Queued", aConnected));
    EXPECT_LT(aConnected, bDone);
    EXPECT_LT(bDone, aEnded) << ::testing::PrintToString(watch.states);
}

}  // namespace
