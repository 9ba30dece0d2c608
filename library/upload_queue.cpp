// Sending the shared-file list to the index server: batches of at most 50
// rows, each written to Temp/mymp3.que and sent as one block when the session
// is idle. The server's answer is handled with the session's blocks.

#include "app/main_form.h"
#include "library/list_files.h"
#include "platform/files.h"
#include "profile/person.h"

namespace {

constexpr const char* kQueueFile = "Temp/mymp3.que";
constexpr int kBatchRows = 50;
constexpr int kNotSent = 0;
constexpr int kSent = 7;

}  // namespace

void TMainForm::Mp3ListRefreshTimer() {
    LogDebug("refreshing mp3 list on server");
    Mp3ListRefresh.stop();
    if (!SearchMyMp3Button.Enabled()) {
        LogDebug("Already generating mp3 list. will try again");
        Mp3ListRefresh.start();
        return;
    }
    if (MyMp3Files.Count() == 0) {
        LogDebug("No Mp3 files found");
        return;
    }
    PrepareMp3Queue();
}

void TMainForm::PrepareMp3Queue() {
    if (SendMp3Timer.isActive()) {
        LogDebug("Cant prepare mp3 list for send. Already sending");
        return;
    }
    queueList.clear();
    const std::string user = person ? person->name : std::string();
    const std::string head = "230 POST|" + ftpServer + "|" + user + "|";
    for (int row = 0; row < MyMp3Files.Count() && static_cast<int>(queueList.size()) < kBatchRows; ++row) {
        if (MyMp3Files.Item(row).imageIndex != kNotSent) continue;
        queueList.push_back(head + RowFields(MyMp3Files.Item(row)));
        MyMp3Files.setImageIndex(row, kSent);
    }
    LogDebug("Initiating mp3 file sending");
    WriteListFile(Path(kQueueFile), queueList);
    SendMp3Timer.start();
    if (queueList.empty()) Mp3ListRefresh.stop();
}

void TMainForm::SendMp3TimerTimer() {
    if (requestState != rsIdle) return;  // the batch waits for a free session
    requestState = rsListPost;
    SendMp3Timer.stop();
    if (MyClient.State() != wsConnected) {
        LogDebug("Not connected to server. Canceling mp3 file sending");
        requestState = rsIdle;
        return;
    }
    const std::string queue = Path(kQueueFile);
    if (FileExists(queue)) {
        FindLabel.setText(Tr("Siunciame MP3 Sarasa..."));
        SendFileBlock(queue);
    } else {
        LogDebug("Mp3 que list not found. Canceling mp3 file sending");
        requestState = rsIdle;
    }
}
