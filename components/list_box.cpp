#include "components/list_box.h"

void TListBox::Add(std::string line) {
    beginInsertRows({}, Count(), Count());
    lines_.push_back(std::move(line));
    endInsertRows();
}

void TListBox::Delete(int i) {
    if (i < 0 || i >= Count()) return;
    beginRemoveRows({}, i, i);
    lines_.erase(lines_.begin() + i);
    endRemoveRows();
    if (selected_ == i) selected_ = -1;
    else if (selected_ > i) --selected_;
}

void TListBox::setItemIndex(int i) {
    if (i < -1 || i >= Count()) i = -1;
    selected_ = i;
    emit selectionChanged();
}

int TListBox::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant TListBox::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Count()) return {};
    const std::string& line = lines_[index.row()];
    return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
}
