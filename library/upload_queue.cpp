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
    // A batch waiting to go, or one waiting for the server's answer.
    if (SendMp3Timer.isActive() || requestState == rsListPost) {
        LogDebug("Cant prepare mp3 list for send. Already sending");
        return;
    }
    queueList.clear();
    // Written for the session when there is one; made before it, the batch is
    // written again when it goes (SendMp3TimerTimer).
    const std::string user = !listBatch.sessionUser.empty() ? listBatch.sessionUser
                             : person                       ? person->name
                                                            : std::string();
    std::vector<const TListItem*> rows;
    std::vector<std::string> fields;
    for (int row = 0; row < MyMp3Files.Count() && static_cast<int>(queueList.size()) < kBatchRows; ++row) {
        if (MyMp3Files.Item(row).imageIndex != kNotSent) continue;
        fields.push_back(RowFields(MyMp3Files.Item(row)));
        queueList.push_back(ListBatch::Line(ftpServer, user, fields.back()));
        MyMp3Files.setImageIndex(row, kSent);
        rows.push_back(&MyMp3Files.Item(row));
    }
    listBatch.start(rows, fields, ftpServer, user);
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
        listBatch.giveBack(MyMp3Files);
        requestState = rsIdle;
        return;
    }
    const std::string queue = Path(kQueueFile);
    if (!listBatch.empty() && !listBatch.madeFor(ftpServer, listBatch.sessionUser)) {
        // Made before the login: the server could not read its lines.
        LogDebug("The mp3 list batch was made for user \"" + listBatch.madeForUser() + "\" and ftp server \"" +
                 listBatch.madeForFtpServer() + "\": written again for " + listBatch.sessionUser + " and " + ftpServer);
        try {
            WriteListFile(queue, listBatch.rewriteFor(ftpServer, listBatch.sessionUser));
        } catch (const std::exception& e) {
            LogDebug(std::string(e.what()) + ". Canceling mp3 file sending");
            listBatch.giveBack(MyMp3Files);
            requestState = rsIdle;
            return;
        }
    }
    if (FileExists(queue)) {
        FindLabel.setText(Tr("Siunciame MP3 Sarasa..."));
        SendFileBlock(queue);
    } else {
        LogDebug("Mp3 que list not found. Canceling mp3 file sending");
        listBatch.giveBack(MyMp3Files);
        requestState = rsIdle;
    }
}
