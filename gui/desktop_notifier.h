#pragma once
// Desktop notifications through the freedesktop notification service on the
// session bus (org.freedesktop.Notifications). Calls are asynchronous: a slow
// or missing service never holds up the window. SONDREL_NOTIFICATIONS=off
// (or 0, no, false) switches them off.

#include <QDBusConnection>
#include <QString>

class DesktopNotifier {
public:
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    // Whether the setting lets notifications out.
    static bool Enabled();

    void notify(const QString& summary, const QString& body);

private:
    QDBusConnection bus_;
    bool enabled_;
};
