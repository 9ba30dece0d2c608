// Which controls ButtonTimer enables, by the state of the window.

#include "support/session_fixture.h"

namespace {

struct ButtonCase {
    const char* name;
    bool libraryLoading;  // Mp3RefreshTimer still running
    int resultRow;        // -1 none, 0 a selected row, 1 a selected row in a disabled list
    bool ownFileSelected;
    int downloadImage;  // image of the selected download row, -1 none selected
    // Expected: Connect (and User), download (and Mp3ByUser), listen, cancel, pause, resume.
    bool connect, download, listen, cancel, pause, resume;
};

class ButtonTimerTable : public SessionTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTimerTable, EnablesExactlyTheControlsThatCanAct) {
    const ButtonCase& c = GetParam();
    if (c.libraryLoading) form->Mp3RefreshTimer.start();
    if (c.resultRow >= 0) {
        form->foundMp3List.Add({"Ona", {"A"}});
        form->foundMp3List.setSelected(0);
        form->foundMp3List.setEnabled(c.resultRow == 0);
    }
    if (c.ownFileSelected) {
        form->MyMp3Files.Add({"Artist", {"Song"}});
        form->MyMp3Files.setSelected(0);
    }
    if (c.downloadImage >= 0) {
        form->downloadListView.Add({"1", {"Ona"}, c.downloadImage});
        form->downloadListView.setSelected(0);
    }
    form->ButtonTimerTimer();
    EXPECT_EQ(form->ConnectButton.Enabled(), c.connect);
    EXPECT_EQ(form->UserButton.Enabled(), c.connect);
    EXPECT_FALSE(form->DisconnectButton.Enabled());
    EXPECT_EQ(form->downloadButton.Enabled(), c.download);
    EXPECT_EQ(form->Mp3ByUserButton.Enabled(), c.download);
    EXPECT_EQ(form->listenToMyMp3.Enabled(), c.listen);
    EXPECT_EQ(form->CancelDownloadButton.Enabled(), c.cancel);
    EXPECT_EQ(form->PauseDownloadButton.Enabled(), c.pause);
    EXPECT_EQ(form->ResumeDownloadButton.Enabled(), c.resume);
}

INSTANTIATE_TEST_SUITE_P(
    States, ButtonTimerTable,
    ::testing::Values(ButtonCase{"Idle", false, -1, false, -1, true, false, false, false, false, false},
                      ButtonCase{"LibraryLoading", true, -1, false, -1, false, false, false, false, false, false},
                      ButtonCase{"ResultSelected", false, 0, false, -1, true, true, false, false, false, false},
                      ButtonCase{"ResultListDisabled", false, 1, false, -1, true, false, false, false, false, false},
                      ButtonCase{"OwnFileSelected", false, -1, true, -1, true, false, true, false, false, false},
                      ButtonCase{"DownloadFinished", false, -1, false, 0, true, false, false, false, false, false},
                      ButtonCase{"DownloadRunning", false, -1, false, 5, true, false, false, true, true, false},
                      ButtonCase{"DownloadWaiting", false, -1, false, 6, true, false, false, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, ButtonTimerWhileConnected) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->ButtonTimerTimer();
    EXPECT_FALSE(form->ConnectButton.Enabled());
    EXPECT_FALSE(form->UserButton.Enabled());
    EXPECT_TRUE(form->DisconnectButton.Enabled());
}

TEST_F(SessionTest, SearchControlsSwitchWithTheirColours) {
    form->SetSearchControlsEnabled(true);
    for (TControl* c :
         std::initializer_list<TControl*>{&form->searchBox, &form->artistBox, &form->songBox, &form->albumBox,
                                          &form->qualityBox, &form->sizeBox, &form->resultBox}) {
        EXPECT_TRUE(c->Enabled());
        EXPECT_EQ(c->Color(), TColor::clWindow);
    }
    form->SetSearchControlsEnabled(false);
    for (TControl* c :
         std::initializer_list<TControl*>{&form->searchBox, &form->artistBox, &form->songBox, &form->albumBox,
                                          &form->qualityBox, &form->sizeBox, &form->resultBox}) {
        EXPECT_FALSE(c->Enabled());
        EXPECT_EQ(c->Color(), TColor::clSilver);
    }
    EXPECT_FALSE(form->foundMp3List.Enabled());
    EXPECT_FALSE(form->searchButton.Enabled());
    EXPECT_FALSE(form->CleanupQueryButton.Enabled());
    EXPECT_FALSE(form->downloadButton.Enabled());
    EXPECT_EQ(form->downloadListView.Color(), TColor::clSilver);
    EXPECT_TRUE(form->downloadListView.Enabled());  // the transfer lists only change colour
}

}  // namespace
