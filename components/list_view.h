#pragma once
// A report-view list: rows of a caption, sub-items and an image index, a
// selected row, and column headers with their sort mark. It is the item model
// the desktop front end shows directly; no copy of the rows lives elsewhere.

#include "components/component.h"

#include <QAbstractTableModel>
#include <functional>
#include <string>
#include <vector>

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

    // Rows.
    int Count() const { return static_cast<int>(items_.size()); }
    const TListItem& Item(int row) const { return items_[row]; }
    const std::vector<TListItem>& Items() const { return items_; }
    int Add(TListItem item);                  // appends; returns the new row's index
    void Insert(int row, TListItem item);     // before row (Count() appends)
    void Delete(int row);
    void Clear();
    void setCaption(int row, std::string caption);
    void setSubItem(int row, int index, std::string text);  // grows the sub-items as needed
    void setImageIndex(int row, int image);
    void setAllImageIndexes(int image);
    // Sorts ascending by `less`; the selection follows its row.
    void Sort(const std::function<bool(const TListItem&, const TListItem&)>& less);

    // Selection: the row index, or -1 when none is selected.
    int Selected() const { return selected_; }
    void setSelected(int row);
    bool HasSelection() const { return selected_ >= 0; }

    // Columns.
    const std::vector<TListColumn>& Columns() const { return columns_; }
    void setColumnImage(int column, int image);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void changed();           // enabled flag or colour
    void selectionChanged();

private:
    void rowChanged(int row);

    std::vector<TListColumn> columns_;
    std::vector<TListItem> items_;
    int selected_ = -1;
    bool enabled_ = true;
    TColor color_ = TColor::clWindow;
};
