#pragma once
// A report-view list: rows of a caption, sub-items and an image index, a
// selected row, and column headers with their sort mark. It is the item model
// the desktop front end shows directly; no copy of the rows lives elsewhere.

#include <QAbstractTableModel>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "components/component.h"

struct TListColumn {
    std::string caption;
    int width = 100;
    enum Align { Left, Center, Right } align = Left;
    int imageIndex = -1;  // the header's image; 2 is the sort mark
};

struct TListItem {
    std::string caption;
    std::vector<std::string> subItems;
    int imageIndex = 0;

    // The sub-item i, or an empty text when the row has none there.
    const std::string& subItem(int i) const;
};

class TListView : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles beyond Qt's: the row's image index (on column 0) and a header's image.
    enum Role { ImageIndexRole = Qt::UserRole + 1, HeaderImageRole };

    explicit TListView(std::vector<TListColumn> columns = {}, QObject* parent = nullptr);

    // Control state shared with the other components.
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    TColor Color() const { return color_; }
    void setColor(TColor c);

    // The rows in order, for range-for loops.
    class Rows {
    public:
        class const_iterator {
        public:
            using value_type = TListItem;
            using difference_type = std::ptrdiff_t;
            using reference = const TListItem&;
            using pointer = const TListItem*;
            using iterator_category = std::forward_iterator_tag;
            const_iterator() = default;
            const_iterator(const TListView* list, size_t block, size_t offset)
                : list_(list), block_(block), offset_(offset) {}
            reference operator*() const { return list_->blocks_[block_][offset_]; }
            pointer operator->() const { return &**this; }
            const_iterator& operator++() {
                if (++offset_ == list_->blocks_[block_].size()) {
                    ++block_;
                    offset_ = 0;
                }
                return *this;
            }
            const_iterator operator++(int) {
                const_iterator before = *this;
                ++*this;
                return before;
            }
            bool operator==(const const_iterator& o) const { return block_ == o.block_ && offset_ == o.offset_; }

        private:
            const TListView* list_ = nullptr;
            size_t block_ = 0, offset_ = 0;
        };
        explicit Rows(const TListView* list) : list_(list) {}
        const_iterator begin() const { return {list_, 0, 0}; }
        const_iterator end() const { return {list_, list_->blocks_.size(), 0}; }

    private:
        const TListView* list_;
    };

    // Rows.
    int Count() const { return count_; }
    const TListItem& Item(int row) const;
    Rows Items() const { return Rows(this); }
    int Add(TListItem item);               // appends; returns the new row's index
    void Insert(int row, TListItem item);  // before row (Count() appends)
    // The first row that `item` sorts before (by `less`), in a list sorted by it:
    // where inserting keeps the list sorted, after the rows equal to it.
    int UpperBound(const TListItem& item, const std::function<bool(const TListItem&, const TListItem&)>& less) const;
    void Delete(int row);
    void Clear();
    void setCaption(int row, std::string caption);
    void setSubItem(int row, int index, std::string text);  // grows the sub-items as needed
    void setImageIndex(int row, int image);
    void setAllImageIndexes(int image);
    // Sorts ascending by `less`; the selection follows its row.
    void Sort(const std::function<bool(const TListItem&, const TListItem&)>& less);

    // Selection: the row index, or -1 when none is selected. With several
    // rows selected it is the current one of them (the last clicked).
    int Selected() const { return selected_; }
    void setSelected(int row);  // that row alone, or none
    bool HasSelection() const { return selected_ >= 0; }
    // Every selected row, in row order (Ctrl and Shift take several).
    const std::vector<int>& SelectedRows() const { return selection_; }
    // `rows` selected, `current` (one of them, else the first) the Selected one.
    void setSelectedRows(std::vector<int> rows, int current);

    // Columns.
    const std::vector<TListColumn>& Columns() const { return columns_; }
    void setColumnImage(int column, int image);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void changed();  // enabled flag or colour
    void selectionChanged();

private:
    // Rows are kept in blocks of at most kBlockSize, so that inserting in the
    // middle of a long list (the shared-file list stays sorted as it grows)
    // moves a block's rows, not the whole list's.
    static constexpr size_t kBlockSize = 1024;
    std::pair<size_t, size_t> locate(int row) const;
    TListItem& at(int row);
    void renumberFrom(size_t block);
    void setRows(std::vector<TListItem> rows);
    std::vector<TListItem> takeRows();
    void rowChanged(int row);

    std::vector<TListColumn> columns_;
    std::vector<std::vector<TListItem>> blocks_;
    std::vector<int> blockStart_;  // the row index of each block's first row
    int count_ = 0;
    int selected_ = -1;
    std::vector<int> selection_;  // sorted; holds selected_ when it is not -1
    bool enabled_ = true;
    TColor color_ = TColor::clWindow;
};
