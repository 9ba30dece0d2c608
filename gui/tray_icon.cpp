#include "gui/tray_icon.h"

#include <QWidget>

#include "gui/bring_forward.h"

TrayIcon::TrayIcon(const QIcon& icon, QWidget* window) : QSystemTrayIcon(icon, window) {
    setToolTip("Sondrel");
    connect(this, &QSystemTrayIcon::activated, window, [window](ActivationReason reason) {
        if (reason != QSystemTrayIcon::DoubleClick) return;
        BringForward(window);
    });
    show();
}
