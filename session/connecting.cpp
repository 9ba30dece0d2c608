// Connecting to the index server and the session socket's own events.

#include "app/main_form.h"
#include "platform/dialogs.h"
#include "profile/person.h"
#include "session/server_list_form.h"

void TMainForm::ConnectTimerTimer() {
    ConnectTimer.stop();
    if (MyClient.State() == wsConnected || SearchClient.State() == wsConnected) return;
    if (serverAddress.empty()) {
        ConnectButtonClick();
        return;
    }
    statusLabel.setText(Tr("Connecting to Server"));
    // A block cut off by the last connection must not swallow this one's lines.
    sessionLines.reset();
    searchLines.reset();
    MyClient.Addr = serverAddress;
    MyClient.Port = "1500";
    MyClient.Connect();
    SearchClient.Addr = serverAddress;
    SearchClient.Port = "1600";
    SearchClient.Connect();
}

void TMainForm::ConnectButtonClick() {
    ConnectTimer.stop();
    if (person->name.empty()) {
        if (profilePrompt.isOpen()) {
            // A dialog is already asking for the name: try again once it is answered.
            profilePrompt.afterAnswer([this] { ConnectTimerTimer(); });
            return;
        }
        UserButtonClick();
        if (person->name.empty()) return;
    }
    serverAddress.clear();
    serverName.clear();
    serverCity.clear();
    TServerListForm form(dialogs, programFolder);
    dialogs.chooseServer(form);
    if (form.chosen) {
        serverAddress = form.chosenAddress;
        serverName = form.chosenName;
        serverCity = form.chosenCity;
        if (MyClient.State() == wsConnected) MyClient.Close();
        ConnectTimerTimer();
    }
}

void TMainForm::DisconnectButtonClick() {
    ConnectTimer.stop();
    // Forgetting the server first keeps the close from reconnecting.
    serverAddress.clear();
    serverName.clear();
    serverCity.clear();
    if (MyClient.State() == wsConnected) MyClient.Close();
}

void TMainForm::MyClientSessionConnected(TWSocket*, int error) {
    if (error != 0) {
        LogDebug("There was an error connecting to server");
        return;
    }
    statusLabel.setText(Tr("Connected to server. Trying to login..."));
}

void TMainForm::MyClientError(TWSocket*) {
    LogDebug("There was an error connecting to server");
}

void TMainForm::MyClientSocksError(TWSocket*, int, const std::string& message) {
    LogDebug("There was an error connecting to server. Socks error: " + message);
}

void TMainForm::MyClientBgException(TWSocket*, const std::exception& e, bool&) {
    LogDebug(std::string("Socket exception:") + e.what());
}
