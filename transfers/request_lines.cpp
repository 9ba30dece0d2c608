// Request lines for the index server: the download action that queues an
// INSERT, the sending of queued lines, the upload-list refresh, and the
// retry pass over waiting transfers.

#include <cstdlib>

#include "app/main_form.h"
#include "platform/dialogs.h"
#include "profile/person.h"
#include "protocol/str_args.h"
#include "transfers/download_pool.h"
#include "transfers/request_queue.h"
#include "transfers/transfer_names.h"
#include "transfers/transfer_row.h"
#include "transfers/upload_pool.h"

namespace {

constexpr int kRecordFields = 10;
constexpr int kResultSizeColumn = 5;  // "Dydis"
constexpr int kResultFileColumn = 7;  // "Bylos pavadinimas"

// A row caption as a slot number; -1 names no slot.
int SlotNumber(const std::string& caption) {
    char* end = nullptr;
    const long id = std::strtol(caption.c_str(), &end, 10);
    return caption.empty() || *end != '\0' || id < 0 || id > 1000 ? -1 : static_cast<int>(id);
}

bool SameResult(const TListItem& a, const TListItem& b) {
    return a.caption == b.caption && a.subItems == b.subItems;
}

// The row showing `item` now: `row` while it still does, else wherever a
// list refreshed meanwhile has put it; -1 when it is gone.
int FindResultRow(const TListView& list, int row, const TListItem& item) {
    if (row < list.Count() && SameResult(list.Item(row), item)) return row;
    for (int r = 0; r < list.Count(); ++r)
        if (SameResult(list.Item(r), item)) return r;
    return -1;
}

// What the download action does for one result row. `alreadyTold`: the
// "already downloading" box shows once for all the rows of one press.
void QueueDownloadOf(TMainForm& form, int selected, bool& alreadyTold) {
    const TListItem result = form.foundMp3List.Item(selected);
    const std::string& fileName = result.subItem(kResultFileColumn);
    const std::string& size = result.subItem(kResultSizeColumn);

    bool found = false;
    std::string host;
    for (const std::string& record : form.searchRecords) {
        StrArgs fields(record, "|");
        if (fields.count < kRecordFields) continue;
        if (fields.str(1) == result.caption && fields.str(9) == fileName) {
            host = fields.str(0);  // the last match wins
            found = true;
        }
    }
    if (!found) {
        form.dialogs.showMessage(TMainForm::Tr("There was an error in item index"), TMainForm::Tr("sondrel"),
                                 TMsgIcon::Warning);
        return;
    }
    form.foundMp3List.setImageIndex(selected, kImageRunning);
    if (FindTransferRow(form.downloadListView, fileName) >= 0) {
        if (!alreadyTold)
            form.dialogs.showMessage(TMainForm::Tr("Jus jau siuncates tokia byla"), TMainForm::Tr("Sondrel"),
                                     TMsgIcon::Information);
        alreadyTold = true;
        return;
    }
    // A name or size the engine refuses gets no request either: the owner
    // would upload a file that nobody fetches.
    if (const std::string refusal = TransferRefusal(fileName, size); !refusal.empty()) {
        form.LogDebug(refusal);
        return;
    }
    form.downloadPool->AddDownload(host, fileName, size, result.caption);  // a full engine says so itself
    const std::string me = form.person ? form.person->name : std::string();
    QueueRequestLine(form.requestQueue, "230 REQUEST|INSERT|" + me + "|" + result.caption + "|" + fileName + "|" +
                                            size + "|" + form.ftpServer + "|");
}

}  // namespace

// Each selected result row is queued, in row order.
void TMainForm::downloadButton1Click() {
    if (foundMp3List.Selected() < 0) return;  // the button is enabled only with a selected row
    // The rows as they were at the press: a message box's loop may change the list meanwhile.
    std::vector<std::pair<int, TListItem>> chosen;
    for (int row : foundMp3List.SelectedRows()) chosen.emplace_back(row, foundMp3List.Item(row));
    bool alreadyTold = false;
    for (const auto& [was, item] : chosen) {
        const int row = FindResultRow(foundMp3List, was, item);
        if (row >= 0) QueueDownloadOf(*this, row, alreadyTold);
    }
}

void TMainForm::SendMp3RequestTimer() {
    // Idle without a connection (a forgotten server): the line would get no
    // answer and no session close to hand it back.
    if (requestState != rsIdle || MyClient.State() != wsConnected || !requestInFlight.HasLineToSend(requestQueue))
        return;
    SendMp3Request.stop();
    downloadLabel.setText(Tr("Sending mp3 request..."));
    requestState = rsFileRequest;
    SendLine(requestInFlight.TakeNext(requestQueue));
}

void TMainForm::UploadListRefreshTimer() {
    if (requestState != rsIdle) return;
    requestState = rsUploadList;
    SendLine("230 UPLOADLIST");
}

void TMainForm::Mp3ReceiveRetryTimerTimer() {
    // A timer does not fire again while its handler runs, and a resumed
    // transfer keeps this pass waiting until it ends: re-arming now lets the
    // next tick run meanwhile and resume the other waiting rows.
    if (Mp3ReceiveRetryTimer.isActive()) Mp3ReceiveRetryTimer.start();

    // The lists and the engines may change while a transfer runs inside a
    // resume, so every row is read afresh.
    const int downloads = downloadListView.Count();
    for (int i = 0; i < downloads && i < downloadListView.Count(); ++i) {
        const TListItem& item = downloadListView.Item(i);
        if (item.imageIndex != kImageWaiting) continue;
        const int id = SlotNumber(item.caption);
        if (!downloadPool->IsPaused(id)) downloadPool->ResumeDownload(id);
    }
    const int uploads = UploadListView.Count();
    for (int i = 0; i < uploads && i < UploadListView.Count(); ++i) {
        const TListItem& item = UploadListView.Item(i);
        if (item.imageIndex == kImageWaiting) uploadPool->ResumeUpload(SlotNumber(item.caption));
    }
    uploadPool->RemoveFinished();
}
