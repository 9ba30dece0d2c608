// The end of a session takes every transfer with it.

#include "app/main_form.h"
#include "transfers/download_pool.h"
#include "transfers/upload_pool.h"

void TMainForm::ReplaceTransferEngines() {
    downloadPool.reset();
    downloadListView.Clear();
    downloadPool = std::make_unique<TMyDownloadPool>(this);
    uploadPool.reset();
    UploadListView.Clear();
    uploadPool = std::make_unique<TMyUploadPool>(this);
}
