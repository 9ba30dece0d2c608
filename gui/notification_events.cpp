#include "gui/notification_events.h"

#include "app/main_form.h"
#include "gui/desktop_notifier.h"
#include "gui/text_codec.h"
#include "transfers/transfer_row.h"

NotificationEvents::NotificationEvents(TMainForm& form, DesktopNotifier& notifier, QObject* parent)
    : QObject(parent), form_(form), notifier_(notifier), scanning_(form.SearchImage.Height() > 0) {
    TListView& downloads = form_.downloadListView;
    for (const TListItem& item : downloads.Items())
        if (item.imageIndex == kImageFinished) finished_.insert(item.subItem(kColumnFile));
    connect(&downloads, &QAbstractItemModel::dataChanged, this, &NotificationEvents::downloadsChanged);
    connect(&downloads, &QAbstractItemModel::rowsInserted, this, &NotificationEvents::downloadsChanged);
    connect(&form_.SearchImage, &TControl::changed, this, &NotificationEvents::scanImageChanged);
    connect(&form_.statusLabel, &TControl::changed, this, &NotificationEvents::statusChanged);
    connect(&form_, &TMainForm::serverAbandoned, this, &NotificationEvents::abandoned);
}

void NotificationEvents::downloadsChanged() {
    std::set<std::string> now;
    for (const TListItem& item : form_.downloadListView.Items()) {
        if (item.imageIndex != kImageFinished) continue;
        const std::string& file = item.subItem(kColumnFile);
        now.insert(file);
        if (finished_.count(file)) continue;
        notifier_.notify(tr("Byla atsiusta"), ToQString(file) + " (" + ToQString(item.subItem(kColumnUser)) + ")");
    }
    // A row cleared away may come again later and be told of again.
    finished_ = std::move(now);
}

void NotificationEvents::scanImageChanged() {
    const bool scanning = form_.SearchImage.Height() > 0;
    if (scanning_ && !scanning) notifier_.notify(tr("Bylu paieska baigta"), ToQString(form_.FindLabel.Text()));
    scanning_ = scanning;
}

// The session's steps show in the status label: a login, and the close.
void NotificationEvents::statusChanged() {
    const std::string& status = form_.statusLabel.Text();
    if (status == TMainForm::Tr("Version check was successfull")) {
        loggedIn_ = true;
    } else if (status == TMainForm::Tr("Not Connected") && loggedIn_) {
        loggedIn_ = false;
        // The Disconnect button forgets the server first: that close is the user's own.
        if (!form_.serverAddress.empty())
            notifier_.notify(tr("Rysys su serveriu nutruko"),
                             tr("%1: bandoma prisijungti is naujo.").arg(ToQString(form_.serverName)));
    }
}

void NotificationEvents::abandoned(const std::string& status, const std::string& message) {
    loggedIn_ = false;
    notifier_.notify(tr("Rysys su serveriu nutruko"), ToQString(status) + "\n" + ToQString(message));
}
