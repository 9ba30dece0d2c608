#pragma once
// A list box of text lines with one selected line.

#include <QAbstractListModel>
#include <string>
#include <vector>

class TListBox : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& Line(int i) const { return lines_[i]; }
    void Add(std::string line);
    void Delete(int i);
    int ItemIndex() const { return selected_; }
    void setItemIndex(int i);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void selectionChanged();

private:
    std::vector<std::string> lines_;
    int selected_ = -1;
};
