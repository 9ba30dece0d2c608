// The buttons of the transfer page: each acts on the download of the
// selected row, named by the row's caption.

#include <cstdlib>

#include "app/main_form.h"
#include "transfers/download_pool.h"

namespace {

// The selected download's id, or -1 without a selection (no slot has it).
int SelectedDownloadId(const TListView& list) {
    if (!list.HasSelection()) return -1;
    const std::string& caption = list.Item(list.Selected()).caption;
    char* end = nullptr;
    const long id = std::strtol(caption.c_str(), &end, 10);
    return caption.empty() || *end != '\0' || id < 0 || id > 1000 ? -1 : static_cast<int>(id);
}

}  // namespace

void TMainForm::PauseDownloadButtonClick() {
    downloadPool->StopDownload(SelectedDownloadId(downloadListView));
}

void TMainForm::ResumeDownloadButtonClick() {
    downloadPool->ResumeDownload(SelectedDownloadId(downloadListView));
}

void TMainForm::CancelDownloadButtonClick() {
    downloadPool->CancelDownload(SelectedDownloadId(downloadListView));
}

void TMainForm::SpeedButton1Click() {
    downloadPool->ClearDone();
}
