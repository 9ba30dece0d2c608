#include "gui/close_confirmation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "app/main_form.h"
#include "transfers/transfer_row.h"

namespace {
constexpr const char* kDoNotAskKey = "Confirm/closeWithTransfers";
}  // namespace

CloseConfirmation::CloseConfirmation(QWidget& window, TMainForm& form, const std::string& settingsPath)
    : window_(window), form_(form), settings_(QString::fromStdString(settingsPath), QSettings::IniFormat) {
    window_.installEventFilter(this);
}

int CloseConfirmation::RunningTransfers(const TMainForm& form) {
    int running = 0;
    for (const TListView* list : {&form.downloadListView, &form.UploadListView})
        for (const TListItem& item : list->Items())
            if (item.imageIndex == kImageRunning) ++running;
    return running;
}

bool CloseConfirmation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Close && !mayClose()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool CloseConfirmation::mayClose() {
    if (agreed_) return true;
    const int running = RunningTransfers(form_);
    if (running == 0 || !settings_.value(kDoNotAskKey, true).toBool()) return true;
    QMessageBox box(QMessageBox::Question, "Sondrel",
                    tr("Dar siunciamos bylos (%1). Uzdarius programa, ju siuntimas nutruks.").arg(running),
                    QMessageBox::NoButton, &window_);
    box.setObjectName("CloseConfirmation");
    QPushButton* quit = box.addButton(tr("Baigti"), QMessageBox::AcceptRole);
    box.addButton(tr("Atsaukti"), QMessageBox::RejectRole);
    box.setDefaultButton(quit);
    auto* doNotAsk = new QCheckBox(tr("Daugiau neklausti"), &box);
    doNotAsk->setObjectName("DoNotAsk");
    box.setCheckBox(doNotAsk);
    // The window may be hidden in the notification area: the question needs it.
    if (!window_.isVisible()) window_.show();
    box.exec();
    if (box.clickedButton() != quit) return false;
    if (doNotAsk->isChecked()) {
        settings_.setValue(kDoNotAskKey, false);
        settings_.sync();
    }
    agreed_ = true;
    return true;
}
