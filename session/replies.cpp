// Reply lines on the session connection.

#include "app/main_form.h"
#include "platform/dialogs.h"
#include "profile/person.h"

namespace {
constexpr const char* kVersion = "011";
constexpr const char* kIncompatible = QT_TRANSLATE_NOOP(
    "TMainForm", "Serverio ir kliento duomenu perdavimas nesuderinamas\nAtsisiuskite naujausia versija!");
}  // namespace

void TMainForm::MyClientDataAvailable(TWSocket*, int) {
    sessionLines.readFrom(MyClient);
}

void TMainForm::AbandonServer(const std::string& status, const std::string& message) {
    serverAddress.clear();
    MyClient.Close();
    SearchClient.Close();
    statusLabel.setText(status);
    requestState = rsIdle;
    dialogs.showMessage(message, Tr("Sondrel"), TMsgIcon::Warning);
    emit serverAbandoned(status, message);
}

void TMainForm::HandleReply(int code, const std::string& argument) {
    LogProtocol((std::to_string(code) + " " + argument).c_str());
    switch (code) {
        case 401:
            statusLabel.setText(Tr("Request to server timed out"));
            requestState = rsIdle;
            MyClient.Close();
            SearchClient.Close();
            break;
        case 402:
            statusLabel.setText(Tr("Server is full. Try again later."));
            requestState = rsIdle;
            MyClient.Close();
            break;
        case 404:
            AbandonServer(Tr("Server is running the message for you!"), argument);
            break;
        case 405:
            AbandonServer(Tr("Unknown server message received!"), Tr(kIncompatible));
            break;
        case 201:
            statusLabel.setText(Tr("Connected to Server"));
            StatusBar1.setPanel(2, serverCity);
            StatusBar1.setPanel(3, serverName);
            LogDebug("Connected to server. Sending user info");
            requestState = rsLogin;
            listBatch.sessionUser = person->name;  // the list's batches go in this name
            SendLine("230 USERDATA " + person->name + ":" + person->email + ":" + person->password + ":" +
                     person->city + ":" + person->sex);
            break;
        case 203:
            if (requestState != rsVersion) break;
            if (argument == kVersion) {
                statusLabel.setText(Tr("Version check was successfull"));
                requestState = rsServerList;
                SendLine("230 SERVERLIST");
            } else {
                AbandonServer(Tr("Incompatible server and client versions!"), Tr(kIncompatible));
            }
            break;
        case 210:
            sessionBlock.begin(argument);
            break;
        case 211:
            if (std::optional<std::string> data = sessionBlock.finish()) HandleSessionBlock(*data);
            break;
        case 303:
            LogDebug("received Ip address: " + argument);
            break;
        default:  // 202, 300-302, 403 and unknown codes: the log line only
            break;
    }
}
