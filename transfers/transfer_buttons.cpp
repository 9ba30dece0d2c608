// The buttons of the transfer page: each acts on the download of every
// selected row, named by the row's caption.

#include <cstdlib>

#include "app/main_form.h"
#include "transfers/download_pool.h"

namespace {

int DownloadId(const std::string& caption) {
    char* end = nullptr;
    const long id = std::strtol(caption.c_str(), &end, 10);
    return caption.empty() || *end != '\0' || id < 0 || id > 1000 ? -1 : static_cast<int>(id);
}

// The selected downloads' ids, taken before any of them is acted on (an
// action may remove rows or run a whole transfer); {-1} without a selection,
// which no slot has, so the engine says so as for any unknown id.
std::vector<int> SelectedDownloadIds(const TListView& list) {
    if (!list.HasSelection()) return {-1};
    std::vector<int> ids;
    for (int row : list.SelectedRows()) ids.push_back(DownloadId(list.Item(row).caption));
    return ids;
}

// Runs `act` on the engine for each id; an engine replaced meanwhile (the
// session closed inside a transfer) has none of them, so the rest are left.
template <class Act>
void ForEachSelected(TMainForm& form, Act act) {
    TMyDownloadPool* pool = form.downloadPool.get();
    const std::weak_ptr<int> life = pool->Life();
    for (int id : SelectedDownloadIds(form.downloadListView)) {
        if (life.expired()) return;
        act(*pool, id);
    }
}

}  // namespace

void TMainForm::PauseDownloadButtonClick() {
    ForEachSelected(*this, [](TMyDownloadPool& pool, int id) { pool.StopDownload(id); });
}

void TMainForm::ResumeDownloadButtonClick() {
    ForEachSelected(*this, [](TMyDownloadPool& pool, int id) { pool.ResumeDownload(id); });
}

void TMainForm::CancelDownloadButtonClick() {
    ForEachSelected(*this, [](TMyDownloadPool& pool, int id) { pool.CancelDownload(id); });
}

void TMainForm::SpeedButton1Click() {
    downloadPool->ClearDone();
}
