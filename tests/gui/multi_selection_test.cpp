// Several rows at once: Ctrl and Shift clicks select several results, and
// "Atsisiusti" queues each; the transfer list takes several rows the same
// way. Runs off screen and, as RealWindow, on an X server.

#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

#include "support/loopback.h"
#include "support/wait.h"
#include "window_fixture.h"

namespace {

class MultiSelection : public WindowTest {
protected:
    QPoint RowPoint(QTreeView* view, int row) { return view->visualRect(view->model()->index(row, 2)).center(); }

    // Search results as the search connection stores them: five files of two users.
    void FiveResults() {
        const std::string host = TestLoopbackAddress(3);
        std::string lines;
        for (int i = 1; i <= 5; ++i)
            lines += host + "|" + (i % 2 ? "jonas" : "ona") + "|Artist|Song " + std::to_string(i) + "|NULL|2001|128|" +
                     std::to_string(1000 * i) + "|NULL|song" + std::to_string(i) + ".mp3\r\n";
        sandbox.write("Temp/search.res", lines);
        form->LoadSearchResults();
        // As once logged in.
        form->SetSearchControlsEnabled(true);
        form->downloadButton.setEnabled(true);
    }
};

TEST_F(MultiSelection, CtrlAndShiftClicksSelectSeveralResultsAndEachIsQueued) {
    FiveResults();
    auto* found = Find<QTreeView>("foundMp3List");
    ASSERT_EQ(found->model()->rowCount(), 5);
    found->setFocus();
    Click(found->viewport(), RowPoint(found, 0));
    ClickWith(found->viewport(), RowPoint(found, 2), Qt::ControlModifier);
    EXPECT_EQ(form->foundMp3List.SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(form->foundMp3List.Selected(), 2);
    ClickWith(found->viewport(), RowPoint(found, 4), Qt::ShiftModifier);
    EXPECT_EQ(form->foundMp3List.SelectedRows(), (std::vector<int>{2, 3, 4}));
    ClickWith(found->viewport(), RowPoint(found, 0), Qt::ControlModifier);
    EXPECT_EQ(form->foundMp3List.SelectedRows(), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(found->selectionModel()->selectedRows().size(), 4);
    Shot(window.get(), "multi-selection");

    Find<QPushButton>("downloadButton")->click();
    std::vector<std::string> queued;
    for (const TListItem& row : form->downloadListView.Items()) queued.push_back(row.subItem(1));
    EXPECT_EQ(queued, (std::vector<std::string>{"song1.mp3", "song3.mp3", "song4.mp3", "song5.mp3"}));
    EXPECT_EQ(form->requestQueue.size(), 4u);

    // The transfer list takes several rows the same way.
    window->Pages()->setCurrentIndex(2);
    auto* downloads = Find<QTreeView>("downloadListView");
    ASSERT_TRUE(WaitUntil([&] { return downloads->isVisible(); }));
    Click(downloads->viewport(), RowPoint(downloads, 1));
    ClickWith(downloads->viewport(), RowPoint(downloads, 3), Qt::ShiftModifier);
    EXPECT_EQ(form->downloadListView.SelectedRows(), (std::vector<int>{1, 2, 3}));
    form->CancelDownloadButton.setEnabled(true);
    Find<QPushButton>("CancelDownloadButton")->click();
    ASSERT_EQ(form->downloadListView.Count(), 1);
    EXPECT_EQ(form->downloadListView.Item(0).subItem(1), "song1.mp3");
}

TEST_F(MultiSelection, TheModelsSelectionShowsInTheList) {
    FiveResults();
    auto* found = Find<QTreeView>("foundMp3List");
    form->foundMp3List.setSelectedRows({1, 3}, 3);
    std::vector<int> shown;
    for (const QModelIndex& index : found->selectionModel()->selectedRows()) shown.push_back(index.row());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int>{1, 3}));
    EXPECT_EQ(found->selectionModel()->currentIndex().row(), 3);
    EXPECT_EQ(form->foundMp3List.Selected(), 3);  // showing it did not change it
}

TEST_F(MultiSelection, ColumnsStretchWithTheWindowAndTransferTextsShowWhole) {
    auto* found = Find<QTreeView>("foundMp3List");
    window->resize(1400, 700);
    ASSERT_TRUE(WaitUntil([&] { return window->width() == 1400; }));
    RunEventsFor(50);
    int total = 0;
    for (int c = 0; c < found->header()->count(); ++c) total += found->header()->sectionSize(c);
    EXPECT_GE(total, found->viewport()->width() - 2);  // no empty room right of the last column

    window->Pages()->setCurrentIndex(2);
    auto* downloads = Find<QTreeView>("downloadListView");
    form->downloadListView.Add(
        {"0", {"jonas", "a.mp3", "1234567 KB", "1234567 KB", "100", "00:00:00", "123456.78 KB/s", "Done"}, 0});
    // Column 0 is the caption: the size is the fourth column of the view.
    auto fits = [&](int column, const char* text) {
        return downloads->header()->sectionSize(column) > downloads->fontMetrics().horizontalAdvance(text);
    };
    EXPECT_TRUE(WaitUntil([&] { return fits(7, "123456.78 KB/s"); }));
    Shot(window.get(), "transfers-widened");
    EXPECT_TRUE(fits(3, "1234567 KB"));
    EXPECT_TRUE(fits(4, "1234567 KB"));
}

}  // namespace
