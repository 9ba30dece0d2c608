// The window comes back as the user left it: size, place, maximised state
// and column widths, through the window's own settings file.

#include "gui/window_memory.h"

#include <QHeaderView>
#include <QTreeView>

#include "support/wait.h"
#include "window_fixture.h"

namespace {

class WindowMemoryTest : public WindowTest {
protected:
    // A second window over the form, as the next start makes it.
    std::unique_ptr<MainWindow> Restart() {
        window->close();
        auto again = std::make_unique<MainWindow>(*form);
        WindowMemory(settings).restore(*again);
        again->show();
        return again;
    }
    int ColumnWidth(QWidget* root, const char* list, int column) {
        return root->findChild<QTreeView*>(list)->header()->sectionSize(column);
    }

    std::string settings = sandbox.path("config/sondrel/window.conf");
};

TEST_F(WindowMemoryTest, SizePlaceAndColumnWidthsComeBack) {
    window->resize(900, 640);
    window->move(40, 30);
    Find<QTreeView>("foundMp3List")->header()->resizeSection(2, 333);
    Find<QTreeView>("downloadListView")->header()->resizeSection(1, 177);
    ASSERT_TRUE(WaitUntil([&] { return window->size() == QSize(900, 640); }));
    const QPoint place = window->pos();
    WindowMemory(settings).save(*window);

    std::unique_ptr<MainWindow> again = Restart();
    EXPECT_EQ(again->size(), QSize(900, 640));
    EXPECT_EQ(again->pos(), place);
    EXPECT_EQ(ColumnWidth(again.get(), "foundMp3List", 2), 333);
    EXPECT_EQ(ColumnWidth(again.get(), "downloadListView", 1), 177);
    EXPECT_FALSE(again->isMaximized());
}

TEST_F(WindowMemoryTest, AMaximisedWindowStartsMaximised) {
    window->showMaximized();
    ASSERT_TRUE(WaitUntil([&] { return window->isMaximized(); }));
    WindowMemory(settings).save(*window);
    std::unique_ptr<MainWindow> again = Restart();
    EXPECT_TRUE(WaitUntil([&] { return again->isMaximized(); }));
}

TEST_F(WindowMemoryTest, NothingRememberedKeepsTheBuiltInSize) {
    std::unique_ptr<MainWindow> again = Restart();
    EXPECT_EQ(again->size(), QSize(700, 570));
    EXPECT_EQ(ColumnWidth(again.get(), "foundMp3List", 0), 120);
}

}  // namespace
