#include "transfers/upload_withdrawal.h"

#include "app/main_form.h"
#include "platform/user_text.h"
#include "transfers/transfer_names.h"
#include "transfers/transfer_row.h"
#include "transfers/upload_pool.h"

namespace {

bool Listed(const std::vector<ListedUpload>& listed, const TMyUploadConnection& upload) {
    for (const ListedUpload& entry : listed)
        if (entry.user == upload.user && entry.fileName == upload.fileName &&
            ParseSize(entry.size) == ParseSize(upload.size))
            return true;
    return false;
}

// The row of the upload in slot `id`: its caption is the slot, its file the upload's.
int UploadRow(const TListView& list, int id, const std::string& fileName) {
    for (int row = 0; row < list.Count(); ++row)
        if (list.Item(row).caption == std::to_string(id) && list.Item(row).subItem(kColumnFile) == fileName) return row;
    return -1;
}

}  // namespace

std::string WithdrawnUploadStatus() {
    return Translate("UploadWithdrawal", "Nutraukta: gavejas atsauke prasyma");
}

int EndWithdrawnUploads(TMyUploadPool& pool, TListView& list, const std::vector<ListedUpload>& listed) {
    int ended = 0;
    for (int id = 0; id < TMyUploadPool::kSlots; ++id) {
        TMyUploadConnection* upload = pool.transferSlots[id];
        if (!upload || upload->finished || Listed(listed, *upload)) continue;
        pool.owner->LogDebug("Upload of " + upload->fileName + " to " + upload->user +
                             " ended: the request is no longer on the upload list");
        const int row = UploadRow(list, id, upload->fileName);
        pool.transferSlots.Free(id);  // stops the transfer at once
        ++ended;
        if (row < 0) continue;
        // At the end, so that a new upload of the same file finds its own row first.
        TListItem item = list.Item(row);
        list.Delete(row);
        item.imageIndex = kImageFinished;
        item.subItems.resize(kColumnReason + 1);
        item.subItems[kColumnStatus] = WithdrawnUploadStatus();
        item.subItems[kColumnReason].clear();
        list.Add(item);
    }
    return ended;
}

void RemoveWithdrawnRows(TListView& list) {
    const std::string status = WithdrawnUploadStatus();
    for (int row = list.Count() - 1; row >= 0; --row)
        if (list.Item(row).imageIndex == kImageFinished && list.Item(row).subItem(kColumnStatus) == status)
            list.Delete(row);
}
