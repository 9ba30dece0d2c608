#include "components/list_view.h"

#include <algorithm>
#include <numeric>

const std::string& TListItem::subItem(int i) const {
    static const std::string empty;
    return i >= 0 && i < static_cast<int>(subItems.size()) ? subItems[i] : empty;
}

TListView::TListView(std::vector<TListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void TListView::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    emit changed();
}

void TListView::setColor(TColor c) {
    if (c == color_) return;
    color_ = c;
    emit changed();
}

int TListView::Add(TListItem item) {
    Insert(Count(), std::move(item));
    return Count() - 1;
}

void TListView::Insert(int row, TListItem item) {
    row = std::clamp(row, 0, Count());
    beginInsertRows({}, row, row);
    items_.insert(items_.begin() + row, std::move(item));
    endInsertRows();
    if (selected_ >= row) {
        ++selected_;
        emit selectionChanged();
    }
}

void TListView::Delete(int row) {
    if (row < 0 || row >= Count()) return;
    beginRemoveRows({}, row, row);
    items_.erase(items_.begin() + row);
    endRemoveRows();
    if (selected_ == row) {
        selected_ = -1;
        emit selectionChanged();
    } else if (selected_ > row) {
        --selected_;
        emit selectionChanged();
    }
}

void TListView::Clear() {
    if (items_.empty()) return;
    beginResetModel();
    items_.clear();
    endResetModel();
    if (selected_ != -1) {
        selected_ = -1;
        emit selectionChanged();
    }
}

void TListView::setCaption(int row, std::string caption) {
    if (row < 0 || row >= Count()) return;
    items_[row].caption = std::move(caption);
    rowChanged(row);
}

void TListView::setSubItem(int row, int index, std::string text) {
    if (row < 0 || row >= Count() || index < 0) return;
    auto& subs = items_[row].subItems;
    if (static_cast<int>(subs.size()) <= index) subs.resize(index + 1);
    subs[index] = std::move(text);
    rowChanged(row);
}

void TListView::setImageIndex(int row, int image) {
    if (row < 0 || row >= Count() || items_[row].imageIndex == image) return;
    items_[row].imageIndex = image;
    rowChanged(row);
}

void TListView::setAllImageIndexes(int image) {
    for (auto& item : items_) item.imageIndex = image;
    if (!items_.empty())
        emit dataChanged(index(0, 0), index(Count() - 1, columnCount() - 1));
}

void TListView::Sort(const std::function<bool(const TListItem&, const TListItem&)>& less) {
    if (items_.size() < 2) return;
    emit layoutAboutToBeChanged();
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return less(items_[a], items_[b]); });
    std::vector<TListItem> sorted;
    sorted.reserve(items_.size());
    int newSelected = -1;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        if (order[i] == selected_) newSelected = i;
        sorted.push_back(std::move(items_[order[i]]));
    }
    items_ = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& idx : before) {
        int to = static_cast<int>(std::find(order.begin(), order.end(), idx.row()) - order.begin());
        after.push_back(index(to, idx.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
    if (newSelected != selected_) {
        selected_ = newSelected;
        emit selectionChanged();
    }
}

void TListView::setSelected(int row) {
    if (row < -1 || row >= Count()) row = -1;
    if (row == selected_) return;
    selected_ = row;
    emit selectionChanged();
}

void TListView::setColumnImage(int column, int image) {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return;
    columns_[column].imageIndex = image;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int TListView::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int TListView::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TListView::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid() || idx.row() >= Count()) return {};
    const TListItem& item = items_[idx.row()];
    switch (role) {
    case Qt::DisplayRole: {
        // Bytes as they are: the desktop front end decides how to show them.
        const std::string& text = idx.column() == 0 ? item.caption : item.subItem(idx.column() - 1);
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }
    case ImageIndexRole:
        return idx.column() == 0 ? QVariant(item.imageIndex) : QVariant();
    case Qt::TextAlignmentRole: {
        const auto align = columns_[idx.column()].align;
        return align == TListColumn::Center ? int(Qt::AlignCenter)
               : align == TListColumn::Right ? int(Qt::AlignRight | Qt::AlignVCenter)
                                              : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant TListView::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
        return {};
    const TListColumn& col = columns_[section];
    switch (role) {
    case Qt::DisplayRole:
        return QByteArray(col.caption.data(), static_cast<qsizetype>(col.caption.size()));
    case HeaderImageRole:
        return col.imageIndex;
    case Qt::SizeHintRole:
        return col.width;
    default:
        return {};
    }
}

void TListView::rowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}
