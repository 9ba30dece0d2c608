// An upload whose request is gone from the upload list ends, and its row
// says so until the next list.

#include "transfers/upload_withdrawal.h"

#include <QTimer>

#include "support/scripted_ftp_server.h"
#include "transfer_fixture.h"
#include "transfers/transfer_row.h"

namespace {

class UploadWithdrawal : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        sandbox.mkdir("music");
        folder = sandbox.path("music") + "/";
        sandbox.write("music/big.mp3", RandomBytes(300000, 7));
        // A server that takes the store and then neither opens the data
        // connection nor answers: the upload stays under way.
        stalling = TestLoopbackAddress(5);
        scripted = std::make_unique<ScriptedFtpServer>(
            stalling,
            [this](ScriptedFtpSession& s) {
                s.Send("220 Sondrel FTP\r\n");
                s.Answer("331 Password required");
                s.Answer("230 Logged in");
                s.Answer("200 Type set");
                s.Answer("200 PORT command successful");
                s.Answer("150 Opening data connection");
                storing = true;
                s.WaitForClose();
            },
            1510);
    }
    void uploadList(const std::string& lines) {
        sandbox.write("Temp/upll.dat", lines);
        form->LoadUploadList();
    }
    const TListItem* row(const std::string& file) { return rowOf(uploads(), file); }
    // Runs `action` once the server has taken the store: from inside the
    // upload's blocking FTP call, as a list refresh would run.
    void whileStoring(const std::function<void()>& action) {
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!storing || done) return;
            done = true;
            poll.stop();
            action();
        });
        poll.start(20);
        ASSERT_TRUE(WaitUntil([&] { return done; }, 20000));
    }

    std::string folder, stalling;
    std::unique_ptr<ScriptedFtpServer> scripted;
    std::atomic<bool> storing{false};
};

TEST_F(UploadWithdrawal, AnUploadWhoseRequestIsGoneStopsAndItsRowSaysSo) {
    ASSERT_TRUE(form->uploadPool->AddUpload(stalling, "big.mp3", "300000", folder, "ona"));
    ASSERT_TRUE(form->uploadPool->AddUpload(TestLoopbackAddress(9), "other.mp3", "100", folder, "vytas"));
    // Ona cancelled: the list names only Vytas's request.
    whileStoring([&] {
        ASSERT_EQ(row("big.mp3")->subItem(kColumnStatus), "Connected");
        uploadList(TestLoopbackAddress(9) + ":other.mp3:100:vytas\r\n");
    });
    ASSERT_NE(row("big.mp3"), nullptr);
    EXPECT_EQ(row("big.mp3")->subItem(kColumnStatus), "Nutraukta: gavejas atsauke prasyma");
    EXPECT_EQ(row("big.mp3")->imageIndex, kImageFinished);
    EXPECT_EQ(form->uploadPool->transferSlots[0], nullptr);  // the slot is free
    EXPECT_NE(form->uploadPool->transferSlots[1], nullptr);  // the listed one goes on
    EXPECT_TRUE(debugLogged("Upload of big.mp3 to ona ended: the request is no longer on the upload list"));
    // The transfer stopped: the FTP server sees the connection close.
    ASSERT_TRUE(WaitUntil([&] { return scripted->finished(); }));

    // The retry pass leaves it alone; the next list takes the row away.
    form->Mp3ReceiveRetryTimerTimer();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(row("big.mp3")->subItem(kColumnStatus), "Nutraukta: gavejas atsauke prasyma");
    uploadList(TestLoopbackAddress(9) + ":other.mp3:100:vytas\r\n");
    EXPECT_EQ(row("big.mp3"), nullptr);
    EXPECT_NE(row("other.mp3"), nullptr);
}

TEST_F(UploadWithdrawal, AListCutShortOrAnotherSizeOrUserEndsWhatItDoesNotName) {
    ASSERT_TRUE(form->uploadPool->AddUpload(stalling, "big.mp3", "300000", folder, "ona"));
    whileStoring([&] {
        // A line that lost a field cuts the list short: what follows it is unknown.
        uploadList("bad::line:x\r\n" + stalling + ":other.mp3:100:vytas\r\n");
        EXPECT_EQ(row("big.mp3")->subItem(kColumnStatus), "Connected");
        EXPECT_NE(form->uploadPool->transferSlots[0], nullptr);
        // The same file for another user, or of another size, is another request.
        uploadList(stalling + ":big.mp3:300000:vytas\r\n" + stalling + ":big.mp3:12:ona\r\n");
        EXPECT_EQ(form->uploadPool->transferSlots[0], nullptr);
    });
    ASSERT_TRUE(WaitUntil([&] { return scripted->finished(); }));
}

}  // namespace
