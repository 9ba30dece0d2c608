#include "transfers/upload_pool.h"

#include "app/main_form.h"
#include "platform/dialogs.h"
#include "transfers/transfer_names.h"
#include "transfers/transfer_row.h"

TMyUploadPool::TMyUploadPool(TMainForm* owner_) : owner(owner_) {}

TMyUploadPool::~TMyUploadPool() = default;

bool TMyUploadPool::AddUpload(const std::string& host, const std::string& fileName, const std::string& size,
                              const std::string& folder, const std::string& user, const std::string& localName) {
    if (const std::string refusal = TransferRefusal(fileName, size); !refusal.empty()) {
        owner->LogDebug(refusal);
        return false;
    }
    const int id = transferSlots.LowestFree();
    if (id < 0) {
        owner->dialogs.showMessage(TMainForm::Tr("Priimamu bylu limitas pasiektas"), TMainForm::Tr("Sondrel"),
                                   TMsgIcon::Warning);
        return false;
    }
    owner->UploadListView.Add(NewTransferRow(id, user, fileName, *ParseSize(size)));
    auto* connection = new TMyUploadConnection(owner, host, fileName, size, folder, user,
                                               localName.empty() ? RemoteName(fileName) : localName);
    transferSlots.Put(id, connection);
    connection->startTimer.start();
    return true;
}

void TMyUploadPool::ResumeUpload(int id) {
    TMyUploadConnection* connection = transferSlots[id];
    if (!connection) {
        owner->dialogs.showMessage(
            FillArgs(TMainForm::Tr("Unable to resume Upload. Upload Id not found: %1"), {std::to_string(id)}),
            TMainForm::Tr("Sondrel"), TMsgIcon::Error);
        return;
    }
    connection->Resume();  // may run a whole transfer; this pool may be gone when it returns
}

void TMyUploadPool::RemoveFinished() {
    for (int id = 0; id < kSlots; ++id)
        if (TMyUploadConnection* connection = transferSlots[id]; connection && connection->finished)
            transferSlots.Free(id);
}
