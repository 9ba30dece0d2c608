// The end of a session, however it came: everything tied to the connection
// goes back to its state before the login.

#include "app/main_form.h"

void TMainForm::MyClientSessionClosed(TWSocket*, int) {
    statusLabel.setText(Tr("Not Connected"));
    StatusBar1.setPanel(1, Tr("Not Connected"));
    StatusBar1.setPanel(2, "");
    StatusBar1.setPanel(3, "");
    downloadLabel.setText(Tr("Not Connected"));

    UploadListRefresh.stop();
    SearchClient.Close();
    // A block cut off by the close must not swallow the next session's lines.
    sessionLines.reset();
    searchLines.reset();
    searchAnswer.Stop();

    ReplaceTransferEngines();
    MyMp3Files.setAllImageIndexes(0);
    listBatch.reset();
    foundMp3List.Clear();
    CleanupQueryButtonClick();

    requestState = rsBanner;
    // A request line without its answer is sent again, first, in the next
    // session; the timer waits for that session to be idle.
    requestInFlight.SessionClosed();
    SendMp3Request.start();
    SetSearchControlsEnabled(false);
    if (!serverAddress.empty()) ConnectTimer.start();
}
