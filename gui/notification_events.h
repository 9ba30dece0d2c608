#pragma once
// What the desktop is told about: a finished download, a finished scan of
// the shared files, and a session that was lost (dropped, or given up by a
// fatal answer such as another login taking it over) rather than ended by
// the user.

#include <QObject>
#include <set>
#include <string>

class DesktopNotifier;
class TMainForm;

class NotificationEvents : public QObject {
    Q_OBJECT
public:
    NotificationEvents(TMainForm& form, DesktopNotifier& notifier, QObject* parent = nullptr);

private:
    void downloadsChanged();
    void scanImageChanged();
    void statusChanged();
    void abandoned(const std::string& status, const std::string& message);

    TMainForm& form_;
    DesktopNotifier& notifier_;
    std::set<std::string> finished_;  // downloads already told of, by file name
    bool scanning_;
    bool loggedIn_ = false;
};
