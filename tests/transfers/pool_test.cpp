// The slots of both engines and the messages for ids they do not hold, with
// every transfer pointed at an address where no FTP server listens.

#include "transfer_fixture.h"

namespace {

class Pools : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TMainForm>(dialogs);
        form->FormCreate();
        QuietTimers(*form);
        form->SendMp3Request.stop();
        form->person->name = "petras";
    }
    void TearDown() override { form.reset(); }

    bool addDownload(int n, const std::string& size = "100") {
        return form->downloadPool->AddDownload(nowhere, "f" + std::to_string(n) + ".mp3", size, "jonas");
    }
    bool addUpload(int n) {
        return form->uploadPool->AddUpload(nowhere, "u" + std::to_string(n) + ".mp3", "100", sandbox.folder() + "/",
                                           "ona");
    }
    bool allWaiting(const TListView& list, int image = 6) {
        for (const TListItem& item : list.Items())
            if (item.imageIndex != image) return false;
        return true;
    }
    std::vector<std::string> captions(const TListView& list) {
        std::vector<std::string> c;
        for (const TListItem& item : list.Items()) c.push_back(item.caption);
        return c;
    }

    Sandbox sandbox;
    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    const std::string nowhere = TestLoopbackAddress(7);
};

TEST_F(Pools, FiftyDownloadsFillTheEngineAndTheLowestFreeSlotIsReused) {
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(addDownload(i));
    EXPECT_EQ(form->downloadListView.Count(), 50);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(addDownload(50));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Priimamu bylu limitas pasiektas");
    EXPECT_EQ(dialogs.messages[0].caption, "Sondrel");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Warning);
    EXPECT_EQ(form->downloadListView.Count(), 50);
    ASSERT_TRUE(WaitUntil([&] { return allWaiting(form->downloadListView); }, 20000));
    EXPECT_EQ(form->downloadListView.Item(0).subItem(7), "Queued");

    // Cancel 0 and 7 while the others stay: the next adds take 0, then 7.
    for (const char* file : {"f0.mp3", "f7.mp3"}) {
        for (int i = 0; i < form->downloadListView.Count(); ++i)
            if (form->downloadListView.Item(i).subItem(1) == file) form->downloadListView.setSelected(i);
        form->CancelDownloadButtonClick();
    }
    EXPECT_EQ(form->downloadListView.Count(), 48);
    ASSERT_TRUE(addDownload(100));
    ASSERT_TRUE(addDownload(101));
    EXPECT_EQ(form->downloadListView.Item(48).caption, "0");
    EXPECT_EQ(form->downloadListView.Item(49).caption, "7");
    EXPECT_EQ(form->requestQueue.size(), 2u);
    EXPECT_EQ(form->requestQueue[0], "230 REQUEST|DELETE|petras|jonas|f0.mp3|100|" + nowhere + "|");
}

TEST_F(Pools, FiftyFinishedDownloadsStillFillTheEngineUntilClearDone) {
    // A size of 0 counts as complete as soon as an attempt ends.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(addDownload(i, "0"));
    ASSERT_TRUE(WaitUntil([&] { return allWaiting(form->downloadListView, 0); }, 20000));
    EXPECT_EQ(form->downloadListView.Item(3).subItem(7), "Done");
    EXPECT_FALSE(addDownload(50));
    EXPECT_EQ(dialogs.messages.size(), 1u);

    form->SpeedButton1Click();  // "Isvalyti atsiustas"
    EXPECT_EQ(form->downloadListView.Count(), 0);
    ASSERT_TRUE(addDownload(51));
    EXPECT_EQ(captions(form->downloadListView), (std::vector<std::string>{"0"}));
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(Pools, ClearDoneLeavesEveryOtherState) {
    ASSERT_TRUE(addDownload(0, "0"));
    ASSERT_TRUE(addDownload(1, "100"));
    ASSERT_TRUE(WaitUntil([&] { return form->downloadListView.Item(1).imageIndex == 6; }));
    ASSERT_TRUE(WaitUntil([&] { return form->downloadListView.Item(0).imageIndex == 0; }));
    form->SpeedButton1Click();
    EXPECT_EQ(captions(form->downloadListView), (std::vector<std::string>{"1"}));
}

TEST_F(Pools, IdsWithoutADownloadOrUploadGetTheirMessage) {
    ASSERT_TRUE(addDownload(0));
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { form->downloadPool->StopDownload(7); },
         "Unable to stop download. Download Id not found: 7 Pool Id is: Null"},
        {[&] { form->downloadPool->CancelDownload(49); },
         "Unable to cancel download. Download Id not found: 49 Pool Id is: Null"},
        {[&] { form->downloadPool->ResumeDownload(3); }, "Unable to resume download. Download Id not found: 3"},
        {[&] { form->downloadPool->ResumeDownload(50); }, "Unable to resume download. Download Id not found: 50"},
        {[&] { form->uploadPool->ResumeUpload(2); }, "Unable to resume Upload. Upload Id not found: 2"},
        // No row selected: no id.
        {[&] { form->PauseDownloadButtonClick(); },
         "Unable to stop download. Download Id not found: -1 Pool Id is: Null"},
    };
    for (const auto& [act, text] : cases) {
        dialogs.messages.clear();
        act();
        ASSERT_EQ(dialogs.messages.size(), 1u) << text;
        EXPECT_EQ(dialogs.messages[0].text, text);
        EXPECT_EQ(dialogs.messages[0].caption, "Sondrel");
        EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Error);
    }
    EXPECT_EQ(form->downloadListView.Count(), 1);
    EXPECT_TRUE(form->requestQueue.empty());
}

TEST_F(Pools, ADownloadWhoseRowIsGoneSaysSoAndChangesNoRow) {
    ASSERT_TRUE(addDownload(0));
    form->downloadListView.Delete(0);
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.empty(); }));
    EXPECT_EQ(dialogs.messages[0].text, "Error in download index");
    EXPECT_EQ(dialogs.messages[0].caption, "Sondrel");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Error);
    EXPECT_EQ(form->downloadListView.Count(), 0);
    // Cancelled without a row, the request is still given up with the download's own fields.
    form->downloadPool->CancelDownload(0);
    EXPECT_EQ(form->requestQueue,
              (std::vector<std::string>{"230 REQUEST|DELETE|petras|jonas|f0.mp3|100|" + nowhere + "|"}));
    ASSERT_TRUE(addDownload(1));
    EXPECT_EQ(form->downloadListView.Item(0).caption, "0");
}

TEST_F(Pools, TenUploadsFillTheUploadEngine) {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(addUpload(i));
    EXPECT_FALSE(addUpload(10));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Priimamu bylu limitas pasiektas");
    EXPECT_EQ(dialogs.messages[0].caption, "Sondrel");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Warning);
    EXPECT_EQ(form->UploadListView.Count(), 10);
    EXPECT_EQ(form->UploadListView.Item(9).subItems,
              (std::vector<std::string>{"ona", "u9.mp3", "100", "0", "0", "00:00:00", "0 Kb/s", "Connecting"}));
    ASSERT_TRUE(WaitUntil([&] { return allWaiting(form->UploadListView); }, 20000));
    EXPECT_EQ(form->UploadListView.Item(0).subItem(7), "Queued");
}

}  // namespace
