// The notification-area icon on a real X server with a real notification
// area (trayer), clicked as a user clicks it (xdotool): a click hides and
// shows the window, a right click opens its menu, and when the area goes
// away a hidden window comes back. Run under xvfb-run by the RealWindow test.

#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QStyleHints>
#include <QSystemTrayIcon>

#include "support/wait.h"
#include "window_fixture.h"

namespace {

bool RunXdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

class RealTray : public WindowTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (the RealWindow test)";
        panel.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                               "--height", "32", "--SetDockType", "true"});
        ASSERT_TRUE(panel.waitForStarted(10000)) << "trayer is not installed";
        ASSERT_TRUE(WaitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000));
        WindowTest::SetUp();
        tray = window->findChild<QSystemTrayIcon*>();
        ASSERT_NE(tray, nullptr);
        // Docked: the panel (top right) has placed the icon; before that it stands at 0,0.
        ASSERT_TRUE(WaitUntil([&] { return tray->geometry().isValid() && tray->geometry().x() > 0; }, 20000));
        form->DisconnectButton.setEnabled(false);  // as before any session
    }
    void TearDown() override {
        if (panel.state() != QProcess::NotRunning) {
            panel.kill();
            panel.waitForFinished(5000);
        }
        WindowTest::TearDown();
    }
    // `corner` 0 clicks near the icon's top left, 1 near its bottom right:
    // two clicks that far apart are two clicks, never a double click.
    bool ClickIcon(const char* button, int corner = 0) {
        const QRect icon = tray->geometry();
        const QPoint at = corner ? icon.bottomRight() - QPoint(3, 3) : icon.topLeft() + QPoint(3, 3);
        return RunXdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", button});
    }

    QProcess panel;
    QSystemTrayIcon* tray = nullptr;
};

TEST_F(RealTray, AClickHidesAndShowsTheWindowAndARightClickOpensTheMenu) {
    ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));
    ASSERT_TRUE(ClickIcon("1"));
    EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); }, 10000));
    ASSERT_GT(tray->geometry().width() - 6, QGuiApplication::styleHints()->mouseDoubleClickDistance());
    ASSERT_TRUE(ClickIcon("1", 1));
    EXPECT_TRUE(WaitUntil([&] { return window->isVisible(); }, 10000));

    ASSERT_TRUE(ClickIcon("3"));
    QMenu* menu = tray->contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }, 10000));
    std::vector<std::string> items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) items.push_back(action->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Slepti langa", "Prisijungti", "Baigti"}));
    Shot(menu, "tray-menu");
    menu->hide();
}

TEST_F(RealTray, AWindowHiddenInTheAreaComesBackWhenTheAreaGoes) {
    ASSERT_TRUE(ClickIcon("1"));
    ASSERT_TRUE(WaitUntil([&] { return !window->isVisible(); }, 10000));
    panel.kill();
    panel.waitForFinished(5000);
    EXPECT_TRUE(WaitUntil([&] { return window->isVisible(); }, 20000));
}

}  // namespace
