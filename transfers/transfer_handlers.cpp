// Placeholder handlers of the transfers until they land.
#include "app/main_form.h"
#include "transfers/download_pool.h"
#include "transfers/upload_pool.h"

void TMainForm::downloadButton1Click() {}
void TMainForm::SendMp3RequestTimer() {}
void TMainForm::UploadListRefreshTimer() {}
void TMainForm::Mp3ReceiveRetryTimerTimer() {}
void TMainForm::LoadDownloadList() {}
void TMainForm::LoadUploadList() {}
void TMainForm::PauseDownloadButtonClick() {}
void TMainForm::ResumeDownloadButtonClick() {}
void TMainForm::CancelDownloadButtonClick() {}
void TMainForm::SpeedButton1Click() {}
void TMainForm::ReplaceTransferEngines() {
    downloadPool.reset();
    downloadListView.Clear();
    downloadPool = std::make_unique<TMyDownloadPool>(this);
    uploadPool.reset();
    UploadListView.Clear();
    uploadPool = std::make_unique<TMyUploadPool>(this);
}
