#pragma once
// The main window over TMainForm: menu, tool bar, the five pages, status bar
// and the notification-area icon.

#include <QMainWindow>

class TMainForm;
class TrayIcon;
class QTabWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(TMainForm& form, QWidget* parent = nullptr);

    QTabWidget* Pages() const { return pages_; }

signals:
    // The form agreed to close: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createMenu();
    void createToolBar();
    void createStatusBar();
    void createPages();

    TMainForm& form_;
    QTabWidget* pages_ = nullptr;
    TrayIcon* tray_ = nullptr;
};
