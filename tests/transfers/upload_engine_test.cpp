// The upload engine against a real FTP server.

#include <QTimer>
#include <filesystem>

#include "transfer_fixture.h"

namespace {

class UploadEngine : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        sandbox.mkdir("music");
        folder = sandbox.path("music") + "/";
    }
    bool add(const std::string& file, size_t size, const std::string& user = "ona") {
        return form->uploadPool->AddUpload(address, file, std::to_string(size), folder, user);
    }
    // What the upload's FTP client says on the wire, from the first attempt on.
    std::vector<std::string> watchCommands(int id) {
        form->uploadPool->transferSlots[id]->ftp->OnDisplay = [this](TFtpClient*, const std::string& line) {
            display.push_back(line);
        };
        return display;
    }
    bool displayedPrefix(const std::string& prefix) const {
        for (const auto& d : display)
            if (d.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::string folder;
    std::vector<std::string> display;
};

TEST_F(UploadEngine, StoresTheWholeFileInActiveModeAndTheRowGoesAway) {
    const std::string content = RandomBytes(2 * 1024 * 1024 + 3, 11);
    sandbox.write("music/song.mp3", content);
    sandbox.write("ftp/song.mp3", "an older, shorter copy");
    RowWatch watch(uploads());

    ASSERT_TRUE(add("song.mp3", content.size()));
    watchCommands(0);
    EXPECT_EQ(uploads().Item(0).subItems,
              (std::vector<std::string>{"ona", "song.mp3", "2048 KB", "0", "0", "00:00:00", "0 Kb/s", "Connecting"}));
    ASSERT_TRUE(WaitUntil([&] { return uploads().Count() == 0; }));
    EXPECT_EQ(sandbox.read("ftp/song.mp3"), content);
    EXPECT_TRUE(watch.saw("song.mp3 Connected"));
    EXPECT_TRUE(watch.saw("song.mp3 Done"));
    EXPECT_TRUE(displayedPrefix("> PORT "));
    EXPECT_FALSE(displayedPrefix("> PASV"));
    EXPECT_FALSE(displayedPrefix("> REST"));
    EXPECT_TRUE(debugLogged("Trying to Upload file: " + folder + "song.mp3"));
    EXPECT_TRUE(debugLogged("Host file: song.mp3"));
    EXPECT_TRUE(debugLogged("ftp Upload Request done"));
    EXPECT_FALSE(debugLogged("Uploadable file not found"));
    EXPECT_TRUE(form->requestQueue.empty());  // nothing goes to the index server

    // The slot stays taken until the retry pass releases it.
    ASSERT_NE(form->uploadPool->transferSlots[0], nullptr);
    form->Mp3ReceiveRetryTimerTimer();
    EXPECT_EQ(form->uploadPool->transferSlots[0], nullptr);
    ASSERT_TRUE(add("song.mp3", content.size()));
    EXPECT_EQ(uploads().Item(0).caption, "0");
}

TEST_F(UploadEngine, AQuotedNameIsSentUnderItsApostropheName) {
    sandbox.write("music/it's.mp3", "abcdef");
    ASSERT_TRUE(add("it\"s.mp3", 6));
    ASSERT_TRUE(WaitUntil([&] { return uploads().Count() == 0; }));
    EXPECT_EQ(sandbox.read("ftp/it's.mp3"), "abcdef");
    EXPECT_TRUE(debugLogged("Trying to Upload file: " + folder + "it's.mp3"));
}

TEST_F(UploadEngine, AMissingLocalFileWaitsQueuedAndIsTriedAgain) {
    RowWatch watch(uploads());
    ASSERT_TRUE(add("gone.mp3", 100));
    ASSERT_TRUE(waitForStatus(uploads(), "gone.mp3", "Queued"));
    EXPECT_EQ(uploads().Item(0).imageIndex, 6);
    EXPECT_TRUE(debugLogged("Uploadable file not found"));
    EXPECT_TRUE(debugLogged("Upload of " + folder + "gone.mp3 stopped: 426 Unable to open local file"));
    EXPECT_TRUE(debugLogged("ftp Upload Request done error nr: "));

    form->Mp3ReceiveRetryTimerTimer();
    ASSERT_TRUE(WaitUntil([&] { return debugCount("Uploadable file not found") == 2; }));
    EXPECT_TRUE(watch.saw("gone.mp3 Resuming..."));
    ASSERT_TRUE(waitForStatus(uploads(), "gone.mp3", "Queued"));
    EXPECT_NE(form->uploadPool->transferSlots[0], nullptr);
}

TEST_F(UploadEngine, AServerRefusalWith550DropsTheRowAtOnce) {
    sandbox.write("music/song.mp3", "abc");
    sandbox.mkdir("ftp/song.mp3");  // the server cannot store over a folder
    ASSERT_TRUE(add("song.mp3", 3));
    ASSERT_TRUE(WaitUntil([&] { return uploads().Count() == 0; }));
    EXPECT_TRUE(debugLogged("ftp Upload Request done error nr: 550"));
    form->Mp3ReceiveRetryTimerTimer();
    EXPECT_EQ(form->uploadPool->transferSlots[0], nullptr);
}

TEST_F(UploadEngine, TheSessionClosingDuringAnUploadStopsIt) {
    const std::string content = RandomBytes(24 * 1024 * 1024, 12);
    sandbox.write("music/big.mp3", content);
    RowWatch watch(uploads());
    bool closed = false;
    watch.onChange = [&](int, const TListItem& item) {
        if (!closed && item.subItem(3) != "0") {
            closed = true;
            QTimer::singleShot(0, form.get(), [&] { form->ReplaceTransferEngines(); });
        }
    };
    ASSERT_TRUE(add("big.mp3", content.size()));
    ASSERT_TRUE(WaitUntil([&] { return closed && uploads().Count() == 0; }));
    RunEventsFor(300);
    EXPECT_EQ(uploads().Count(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form->uploadPool->transferSlots.LowestFree(), 0);
}

}  // namespace
