#pragma once
// TrayIcon1: always shown with the hint "Sondrel". A click shows or hides the
// window (a double click brings it back, as it always did); its menu shows
// or hides the window, connects or disconnects, and quits. When the
// notification area goes away (its panel ended), a hidden window is shown
// again, since nothing else could bring it back.

#include <QSystemTrayIcon>
#include <QTimer>

class QAction;
class QMenu;
class TMainForm;

class TrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    TrayIcon(const QIcon& icon, QWidget* window, TMainForm& form);
    ~TrayIcon() override;

    // Minimising may hide the window only where this icon can bring it back.
    static bool CanHoldWindow() { return QSystemTrayIcon::isSystemTrayAvailable(); }

    // How often the icon looks whether the notification area is still there.
    static constexpr int kAreaCheckMs = 1000;

private:
    void toggleWindow();
    void updateMenu();
    void checkArea();

    QWidget* window_;
    TMainForm& form_;
    QMenu* menu_;
    QAction* showAction_;
    QAction* connectAction_;
    QAction* quitAction_;
    QTimer areaCheck_;
    bool areaWasThere_;
};
