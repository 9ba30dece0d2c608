#include "gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/main_form.h"
#include "gui/chat_page.h"
#include "gui/control_binding.h"
#include "gui/library_page.h"
#include "gui/list_box_widget.h"
#include "gui/named.h"
#include "gui/search_page.h"
#include "gui/text_codec.h"
#include "gui/transfers_page.h"
#include "gui/tray_icon.h"

MainWindow::MainWindow(TMainForm& form, QWidget* parent) : QMainWindow(parent), form_(form) {
    setWindowTitle(QCoreApplication::translate("TMainForm", TMainForm::kCaption));
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MediaVolume);
    setWindowIcon(icon);
    resize(700, 570);
    setMinimumSize(655, 500);
    if (QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());

    createMenu();
    createToolBar();
    createPages();
    createStatusBar();
    tray_ = new TrayIcon(icon, this, form_);
    connect(&form_, &TMainForm::closeRequested, this, &QWidget::close);
}

void MainWindow::createMenu() {
    QMenu* program = menuBar()->addMenu(tr("Programa"));
    connect(Named(program->addAction(tr("Baigti")), "Baigti1"), &QAction::triggered, this,
            [this] { form_.Baigti1Click(); });
    QMenu* help = menuBar()->addMenu(tr("Pagalba"));
    connect(Named(help->addAction(tr("Apie")), "Apie1"), &QAction::triggered, this, [this] { form_.Apie1Click(); });
}

void MainWindow::createToolBar() {
    // The title shows in the menu that hides tool bars.
    QToolBar* bar = Named(addToolBar(tr("Irankiu juosta")), "ToolBar1");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QStyle* style = QApplication::style();
    struct Tool {
        const char* name;
        QStyle::StandardPixmap icon;
        TButton& model;
        Handler onClick;
        bool separatorBefore;
    };
    TMainForm& form = form_;
    const Tool tools[] = {
        {"ExitButton", QStyle::SP_DialogCloseButton, form.ExitButton, [&form] { form.ExitButtonClick(); }, false},
        {"ConnectButton", QStyle::SP_DriveNetIcon, form.ConnectButton, [&form] { form.ConnectButtonClick(); }, true},
        {"DisconnectButton", QStyle::SP_BrowserStop, form.DisconnectButton, [&form] { form.DisconnectButtonClick(); },
         false},
        {"UserButton", QStyle::SP_DirHomeIcon, form.UserButton, [&form] { form.UserButtonClick(); }, true},
        {"ToolButton2", QStyle::SP_FileDialogDetailedView, form.ToolButton2, [&form] { form.ToolButton2Click(); },
         false},
    };
    for (const Tool& tool : tools) {
        if (tool.separatorBefore) bar->addSeparator();
        QAction* action = Named(bar->addAction(style->standardIcon(tool.icon), QString()), tool.name);
        BindAction(action, tool.model, tool.onClick);
    }
}

void MainWindow::createPages() {
    pages_ = Named(new QTabWidget(this), "Pages");
    pages_->addTab(new SearchPage(form_, pages_), tr("Online MP3 Biblioteka"));
    pages_->addTab(new LibraryPage(form_, pages_), tr("Mano MP3"));
    pages_->addTab(new TransfersPage(form_, pages_), tr("Bylu siuntimai"));
    pages_->addTab(new ChatPage(form_, pages_), tr("Vartotoju pokalbiai"));
    auto* debug = new QWidget(pages_);
    auto* layout = new QVBoxLayout(debug);
    layout->addWidget(Named(new ListBoxWidget(form_.debugListBox, debug), "debugListBox"));
    pages_->addTab(debug, tr("Debug Page"));
    pages_->setCurrentIndex(0);
    setCentralWidget(pages_);
}

void MainWindow::createStatusBar() {
    QStatusBar* bar = Named(statusBar(), "StatusBar1");
    bar->setSizeGripEnabled(true);
    std::vector<QLabel*> panels;
    for (int i = 0; i < form_.StatusBar1.Count(); ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QString("StatusBar1Panel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addWidget(panel, 1);
        panels.push_back(panel);
    }
    auto show = [this, panels] {
        for (int i = 0; i < static_cast<int>(panels.size()); ++i)
            panels[i]->setText(ToQString(form_.StatusBar1.Panel(i)));
    };
    show();
    connect(&form_.StatusBar1, &TStatusBar::changed, this, show);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!form_.FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    tray_->hide();
    emit closed();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Into the notification area only where its icon can bring the window back.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayIcon::CanHoldWindow())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) hide();
        });
}
