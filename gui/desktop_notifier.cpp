#include "gui/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>
#include <cstdlib>
#include <string>

#include "platform/settings.h"

DesktopNotifier::DesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)), enabled_(Enabled()) {}

bool DesktopNotifier::Enabled() {
    std::string value = Setting("SONDREL_NOTIFICATIONS", "on");
    for (char& c : value)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return value != "off" && value != "0" && value != "no" && value != "false";
}

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    if (!enabled_ || !bus_.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    // app name, id to replace (none), icon (the installed one), summary, body,
    // actions, hints, expiry (the server's default)
    call << QStringLiteral("Sondrel") << 0u << QStringLiteral("sondrel") << summary << body << QStringList()
         << QVariantMap() << -1;
    bus_.asyncCall(call);
}
