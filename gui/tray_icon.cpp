#include "gui/tray_icon.h"

#include <QMenu>
#include <QWidget>

#include "app/main_form.h"
#include "gui/bring_forward.h"
#include "gui/named.h"

TrayIcon::TrayIcon(const QIcon& icon, QWidget* window, TMainForm& form)
    : QSystemTrayIcon(icon, window), window_(window), form_(form), menu_(new QMenu), areaWasThere_(CanHoldWindow()) {
    setToolTip("Sondrel");
    showAction_ = Named(menu_->addAction(QString()), "TrayShow");
    connect(showAction_, &QAction::triggered, this, &TrayIcon::toggleWindow);
    connectAction_ = Named(menu_->addAction(QString()), "TrayConnect");
    connect(connectAction_, &QAction::triggered, this, [this] {
        // What the tool bar's buttons do; the state may have changed since the menu opened.
        if (form_.DisconnectButton.Enabled())
            form_.DisconnectButtonClick();
        else if (form_.ConnectButton.Enabled())
            form_.ConnectButtonClick();
    });
    menu_->addSeparator();
    quitAction_ = Named(menu_->addAction(tr("Baigti")), "TrayQuit");
    connect(quitAction_, &QAction::triggered, this, [this] { form_.Baigti1Click(); });
    connect(menu_, &QMenu::aboutToShow, this, &TrayIcon::updateMenu);
    updateMenu();
    setContextMenu(menu_);

    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) toggleWindow();
        if (reason == QSystemTrayIcon::DoubleClick) BringForward(window_);
    });
    connect(&areaCheck_, &QTimer::timeout, this, &TrayIcon::checkArea);
    areaCheck_.start(kAreaCheckMs);
    show();
}

TrayIcon::~TrayIcon() {
    delete menu_;
}

void TrayIcon::toggleWindow() {
    if (window_->isVisible() && !window_->isMinimized() && CanHoldWindow())
        window_->hide();
    else
        BringForward(window_);
}

void TrayIcon::updateMenu() {
    const bool shown = window_->isVisible() && !window_->isMinimized();
    showAction_->setText(shown ? tr("Slepti langa") : tr("Rodyti langa"));
    // Hiding needs the area to bring the window back.
    showAction_->setEnabled(!shown || CanHoldWindow());
    const bool connected = form_.DisconnectButton.Enabled();
    connectAction_->setText(connected ? tr("Atsijungti") : tr("Prisijungti"));
    connectAction_->setEnabled(connected || form_.ConnectButton.Enabled());
}

void TrayIcon::checkArea() {
    const bool there = CanHoldWindow();
    if (areaWasThere_ && !there && (!window_->isVisible() || window_->isMinimized())) BringForward(window_);
    areaWasThere_ = there;
}
