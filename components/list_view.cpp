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

const TListItem& TListView::Item(int row) const {
    const auto [block, offset] = locate(row);
    return blocks_[block][offset];
}

TListItem& TListView::at(int row) {
    const auto [block, offset] = locate(row);
    return blocks_[block][offset];
}

std::pair<size_t, size_t> TListView::locate(int row) const {
    const auto it = std::upper_bound(blockStart_.begin(), blockStart_.end(), row);
    const size_t block = static_cast<size_t>(it - blockStart_.begin()) - 1;
    return {block, static_cast<size_t>(row - blockStart_[block])};
}

void TListView::renumberFrom(size_t block) {
    blockStart_.resize(blocks_.size());
    int start = block == 0 ? 0 : blockStart_[block - 1] + static_cast<int>(blocks_[block - 1].size());
    for (size_t b = block; b < blocks_.size(); ++b) {
        blockStart_[b] = start;
        start += static_cast<int>(blocks_[b].size());
    }
    count_ = start;
}

void TListView::setRows(std::vector<TListItem> rows) {
    blocks_.clear();
    for (size_t i = 0; i < rows.size(); i += kBlockSize) {
        const size_t n = std::min(kBlockSize, rows.size() - i);
        blocks_.emplace_back(std::make_move_iterator(rows.begin() + i), std::make_move_iterator(rows.begin() + i + n));
    }
    renumberFrom(0);
}

std::vector<TListItem> TListView::takeRows() {
    std::vector<TListItem> rows;
    rows.reserve(count_);
    for (auto& block : blocks_)
        for (auto& item : block) rows.push_back(std::move(item));
    blocks_.clear();
    renumberFrom(0);
    return rows;
}

int TListView::Add(TListItem item) {
    Insert(Count(), std::move(item));
    return Count() - 1;
}

void TListView::Insert(int row, TListItem item) {
    row = std::clamp(row, 0, Count());
    beginInsertRows({}, row, row);
    size_t block = 0, offset = 0;
    if (blocks_.empty()) {
        blocks_.emplace_back();
    } else if (row == Count()) {
        block = blocks_.size() - 1;
        offset = blocks_[block].size();
    } else {
        std::tie(block, offset) = locate(row);
    }
    auto& rows = blocks_[block];
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(offset), std::move(item));
    if (rows.size() > kBlockSize) {
        std::vector<TListItem> tail(std::make_move_iterator(rows.begin() + kBlockSize / 2),
                                    std::make_move_iterator(rows.end()));
        rows.resize(kBlockSize / 2);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(tail));
    }
    renumberFrom(block);
    endInsertRows();
    if (!selection_.empty() && selection_.back() >= row) {
        for (int& r : selection_)
            if (r >= row) ++r;
        if (selected_ >= row) ++selected_;
        emit selectionChanged();
    }
}

int TListView::UpperBound(const TListItem& item,
                          const std::function<bool(const TListItem&, const TListItem&)>& less) const {
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (less(item, Item(mid)))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void TListView::Delete(int row) {
    if (row < 0 || row >= Count()) return;
    beginRemoveRows({}, row, row);
    const auto [block, offset] = locate(row);
    blocks_[block].erase(blocks_[block].begin() + static_cast<std::ptrdiff_t>(offset));
    if (blocks_[block].empty()) blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
    renumberFrom(std::min(block, blocks_.size()));
    endRemoveRows();
    if (!selection_.empty() && selection_.back() >= row) {
        std::erase(selection_, row);
        for (int& r : selection_)
            if (r > row) --r;
        // The current row gone, none is current: the form's handlers act on
        // a current row only.
        if (selected_ == row)
            selected_ = -1;
        else if (selected_ > row)
            --selected_;
        if (selected_ < 0) selection_.clear();
        emit selectionChanged();
    }
}

void TListView::Clear() {
    if (Count() == 0) return;
    beginResetModel();
    blocks_.clear();
    renumberFrom(0);
    endResetModel();
    if (selected_ != -1 || !selection_.empty()) {
        selected_ = -1;
        selection_.clear();
        emit selectionChanged();
    }
}

void TListView::setCaption(int row, std::string caption) {
    if (row < 0 || row >= Count()) return;
    at(row).caption = std::move(caption);
    rowChanged(row);
}

void TListView::setSubItem(int row, int index, std::string text) {
    if (row < 0 || row >= Count() || index < 0) return;
    auto& subs = at(row).subItems;
    if (static_cast<int>(subs.size()) <= index) subs.resize(index + 1);
    subs[index] = std::move(text);
    rowChanged(row);
}

void TListView::setImageIndex(int row, int image) {
    if (row < 0 || row >= Count() || Item(row).imageIndex == image) return;
    at(row).imageIndex = image;
    rowChanged(row);
}

void TListView::setAllImageIndexes(int image) {
    for (auto& block : blocks_)
        for (auto& item : block) item.imageIndex = image;
    if (Count() > 0) emit dataChanged(index(0, 0), index(Count() - 1, columnCount() - 1));
}

void TListView::Sort(const std::function<bool(const TListItem&, const TListItem&)>& less) {
    if (Count() < 2) return;
    emit layoutAboutToBeChanged();
    std::vector<TListItem> rows = takeRows();
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(rows[a], rows[b]); });
    std::vector<int> newPosition(rows.size());
    std::vector<TListItem> sorted;
    sorted.reserve(rows.size());
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        newPosition[order[i]] = i;
        sorted.push_back(std::move(rows[order[i]]));
    }
    setRows(std::move(sorted));
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& idx : before) after.push_back(index(newPosition[idx.row()], idx.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
    const int newSelected = selected_ >= 0 ? newPosition[selected_] : -1;
    std::vector<int> moved;
    for (int r : selection_) moved.push_back(newPosition[r]);
    std::sort(moved.begin(), moved.end());
    if (newSelected != selected_ || moved != selection_) {
        selected_ = newSelected;
        selection_ = std::move(moved);
        emit selectionChanged();
    }
}

void TListView::setSelected(int row) {
    if (row < -1 || row >= Count()) row = -1;
    std::vector<int> alone;
    if (row >= 0) alone.push_back(row);
    if (row == selected_ && alone == selection_) return;
    selected_ = row;
    selection_ = std::move(alone);
    emit selectionChanged();
}

void TListView::setSelectedRows(std::vector<int> rows, int current) {
    std::erase_if(rows, [this](int r) { return r < 0 || r >= Count(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (!std::binary_search(rows.begin(), rows.end(), current)) current = rows.empty() ? -1 : rows.front();
    if (current == selected_ && rows == selection_) return;
    selected_ = current;
    selection_ = std::move(rows);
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
    const TListItem& item = Item(idx.row());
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
            return align == TListColumn::Center  ? int(Qt::AlignCenter)
                   : align == TListColumn::Right ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                 : int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        default:
            return {};
    }
}

QVariant TListView::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size())) return {};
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
