// Which controls the user may press, recomputed on every ButtonTimer tick,
// and the search panel switched as a whole.

#include "app/main_form.h"

void TMainForm::ButtonTimerTimer() {
    const bool bothClosed = MyClient.State() == wsClosed && SearchClient.State() == wsClosed;
    const bool bothConnected = MyClient.State() == wsConnected && SearchClient.State() == wsConnected;
    ConnectButton.setEnabled(bothClosed && !Mp3RefreshTimer.isActive());
    DisconnectButton.setEnabled(bothConnected);
    UserButton.setEnabled(ConnectButton.Enabled());

    const bool resultChosen = foundMp3List.HasSelection() && foundMp3List.Enabled();
    downloadButton.setEnabled(resultChosen);
    Mp3ByUserButton.setEnabled(resultChosen);
    listenToMyMp3.setEnabled(MyMp3Files.HasSelection());

    const int image =
        downloadListView.HasSelection() ? downloadListView.Item(downloadListView.Selected()).imageIndex : -1;
    CancelDownloadButton.setEnabled(downloadListView.HasSelection() && image != 0);
    PauseDownloadButton.setEnabled(image == 5);
    ResumeDownloadButton.setEnabled(image == 6);
}

void TMainForm::SetSearchControlsEnabled(bool flag) {
    const TColor colour = flag ? TColor::clWindow : TColor::clSilver;
    for (TControl* c : std::initializer_list<TControl*>{&searchBox, &artistBox, &songBox, &albumBox, &qualityBox,
                                                        &sizeBox, &resultBox}) {
        c->setEnabled(flag);
        c->setColor(colour);
    }
    foundMp3List.setEnabled(flag);
    foundMp3List.setColor(colour);
    searchButton.setEnabled(flag);
    CleanupQueryButton.setEnabled(flag);
    downloadButton.setEnabled(flag);
    downloadListView.setColor(colour);
    UploadListView.setColor(colour);
}
