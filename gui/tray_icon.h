#pragma once
// TrayIcon1: always shown with the hint "Sondrel"; a double click brings the
// window back. It has no menu.

#include <QSystemTrayIcon>

class TrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    TrayIcon(const QIcon& icon, QWidget* window);

    // Minimising may hide the window only where this icon can bring it back.
    static bool CanHoldWindow() { return QSystemTrayIcon::isSystemTrayAvailable(); }
};
