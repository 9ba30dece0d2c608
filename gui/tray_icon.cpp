#include "gui/tray_icon.h"

#include <QWidget>

TrayIcon::TrayIcon(const QIcon& icon, QWidget* window) : QSystemTrayIcon(icon, window) {
    setToolTip("Sondrel");
    connect(this, &QSystemTrayIcon::activated, window, [window](ActivationReason reason) {
        if (reason != QSystemTrayIcon::DoubleClick) return;
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
    show();
}
