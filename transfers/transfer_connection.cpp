#include "transfers/transfer_connection.h"

#include "app/main_form.h"
#include "platform/dialogs.h"
#include "transfers/transfer_names.h"
#include "transfers/transfer_row.h"

TTransferConnection::TTransferConnection(TMainForm* owner_, TListView& list_, std::string host_, std::string fileName_,
                                         std::string size_)
    : ftp(new TFtpClient),
      owner(owner_),
      size(std::move(size_)),
      host(std::move(host_)),
      fileName(std::move(fileName_)),
      list(list_),
      sizeValue_(ParseSize(size).value_or(0)) {
    tickTimer.setInterval(100);
    startTimer.setInterval(100);
    startTimer.setSingleShot(true);
    connect(&tickTimer, &QTimer::timeout, this, [this] { ++tenths; });
}

TTransferConnection::~TTransferConnection() {
    delete ftp;
}

TTransferConnection::Busy::~Busy() {
    // The last call of a released connection has returned: nothing of it is
    // on the stack any more, but a timer's emission may be, so let the event
    // loop free it.
    if (--c_.depth_ == 0 && c_.released_) c_.deleteLater();
}

void TTransferConnection::Release() {
    if (released_) return;
    released_ = true;
    tickTimer.stop();
    startTimer.stop();
    disconnect(&startTimer, nullptr, nullptr, nullptr);
    disconnect(&tickTimer, nullptr, nullptr, nullptr);
    TFtpClient* client = ftp;
    ftp = nullptr;
    // The client allows being destroyed inside its own blocking call: the
    // call returns false and no event follows.
    delete client;
    if (depth_ == 0) delete this;
}

int TTransferConnection::FindRow() {
    const int row = FindTransferRow(list, fileName);
    if (row < 0)
        owner->dialogs.showMessage(Translate("TMainForm", missingRowText()), Translate("TMainForm", "Sondrel"),
                                   TMsgIcon::Error);
    return row;
}

void TTransferConnection::AttachEvents() {
    ftp->OnSessionConnected = [this](TFtpClient*, int) { SessionConnected(); };
    ftp->OnProgress = [this](TFtpClient*, std::int64_t count, bool& abort) {
        const bool result = Progress(count);
        abort = result;
    };
    ftp->OnSessionClosed = [this](TFtpClient*, int) {
        Busy busy(*this);
        SessionClosed();
    };
    ftp->OnRequestDone = [this](TFtpClient*, TFtpRequest, int error) {
        Busy busy(*this);
        RequestDone(error);
    };
    ftp->OnStateChange = [](TFtpClient*) {};
}

void TTransferConnection::SessionConnected() {
    Busy busy(*this);
    tickTimer.start();
    tenths = 0;
    firstCount = 0;
    const int row = FindRow();
    if (released() || row < 0) return;
    SetTransferState(list, row, kImageRunning, "Connected");
}

bool TTransferConnection::Progress(std::int64_t count) {
    Busy busy(*this);
    const int row = FindRow();
    if (released()) return true;
    if (row >= 0) {
        // The speed counts from the first event, so that event itself shows 0.
        ShowTransferProgress(list, row, count, firstCount, tenths, sizeValue());
        SetTransferReason(list, row, "");  // bytes move again: whatever it waited for is over
        if (firstCount == 0) firstCount = count;
        lastCount = count;
    }
    return abortFlag;
}
