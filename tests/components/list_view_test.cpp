#include "components/list_view.h"

#include <gtest/gtest.h>

namespace {

class ListView : public ::testing::Test {
protected:
    TListView list{{{"A"}, {"B"}}};
    void SetUp() override {
        list.Add({"b", {"2"}, 0});
        list.Add({"a", {"1"}, 5});
        list.Add({"c", {"3"}, 6});
    }
};

TEST_F(ListView, TheModelShowsCaptionsSubItemsAndImages) {
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.data(list.index(1, 0), Qt::DisplayRole).toByteArray(), "a");
    EXPECT_EQ(list.data(list.index(1, 1), Qt::DisplayRole).toByteArray(), "1");
    EXPECT_EQ(list.data(list.index(2, 0), TListView::ImageIndexRole).toInt(), 6);
    EXPECT_EQ(list.headerData(1, Qt::Horizontal, Qt::DisplayRole).toByteArray(), "B");
}

TEST_F(ListView, SortingIsStableAndTheSelectionFollowsItsRow) {
    list.Add({"a", {"0"}, 0});
    list.setSelected(1);  // the first "a"
    list.Sort([](const TListItem& x, const TListItem& y) { return x.caption < y.caption; });
    EXPECT_EQ(list.Item(0).subItem(0), "1");
    EXPECT_EQ(list.Item(1).subItem(0), "0");
    EXPECT_EQ(list.Item(3).caption, "c");
    EXPECT_EQ(list.Selected(), 0);
}

TEST_F(ListView, DeletingRowsKeepsTheSelectionOnItsRowOrDropsIt) {
    list.setSelected(2);
    list.Delete(0);
    EXPECT_EQ(list.Selected(), 1);
    list.Delete(1);
    EXPECT_EQ(list.Selected(), -1);
    list.Delete(7);
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ListView, SubItemsGrowAsNeededAndMissingOnesReadEmpty) {
    list.setSubItem(0, 4, "x");
    EXPECT_EQ(list.Item(0).subItems.size(), 5u);
    EXPECT_EQ(list.Item(0).subItem(3), "");
    EXPECT_EQ(list.Item(0).subItem(99), "");
    list.setAllImageIndexes(7);
    for (const auto& item : list.Items()) EXPECT_EQ(item.imageIndex, 7);
}

TEST_F(ListView, SortedInsertionOfManyRowsKeepsTheOrderAStableSortWouldGive) {
    list.Clear();
    std::vector<TListItem> added;
    unsigned x = 12345;
    auto less = [](const TListItem& a, const TListItem& b) { return a.caption < b.caption; };
    for (int i = 0; i < 5000; ++i) {
        x = x * 1103515245u + 12345u;
        TListItem item{std::to_string((x >> 8) % 700), {std::to_string(i)}, 0};
        added.push_back(item);
        list.Insert(list.UpperBound(item, less), item);
    }
    std::stable_sort(added.begin(), added.end(), less);
    ASSERT_EQ(list.Count(), 5000);
    int row = 0;
    for (const TListItem& item : list.Items()) {
        EXPECT_EQ(item.subItem(0), added[row].subItem(0)) << row;
        EXPECT_EQ(&list.Item(row), &item);
        ++row;
    }
    for (int i = 0; i < 4990; ++i) list.Delete(list.Count() / 2);
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list.Item(0).subItem(0), added[0].subItem(0));
    EXPECT_EQ(list.Item(9).subItem(0), added[4999].subItem(0));
}

// Ctrl and Shift select several rows; the selection follows its rows
// through inserts, deletes and sorts, and the current row is one of them.
TEST_F(ListView, SeveralSelectedRowsFollowTheirRows) {
    int changes = 0;
    QObject::connect(&list, &TListView::selectionChanged, [&] { ++changes; });
    list.setSelectedRows({2, 0}, 2);
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.Selected(), 2);
    EXPECT_EQ(changes, 1);
    list.setSelectedRows({0, 2}, 2);  // the same: no news
    EXPECT_EQ(changes, 1);

    list.Insert(1, {"d", {"4"}, 0});  // b d a c
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0, 3}));
    EXPECT_EQ(list.Selected(), 3);
    list.Delete(0);  // d a c: a selected row that was not the current one goes alone
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(list.Selected(), 2);

    list.setSelectedRows({0, 2, 7, -1}, 5);  // rows that do not exist are dropped, the first is current
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.Selected(), 0);
    list.Sort([](const TListItem& x, const TListItem& y) { return x.caption < y.caption; });  // a c d
    EXPECT_EQ(list.Item(list.Selected()).caption, "d");
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{1, 2}));

    list.Delete(list.Selected());  // the current row gone: none is selected
    EXPECT_EQ(list.Selected(), -1);
    EXPECT_TRUE(list.SelectedRows().empty());
    list.setSelectedRows({0, 1}, 1);
    list.setSelected(0);  // one row alone
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0}));
    list.Clear();
    EXPECT_TRUE(list.SelectedRows().empty());
}

}  // namespace
