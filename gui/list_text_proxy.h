#pragma once
// Shows a list model of the forms (rows of bytes) to a Qt view: texts become
// QString, row image indexes and the header's sort mark become icons.

#include <QIdentityProxyModel>

class ListTextProxy : public QIdentityProxyModel {
    Q_OBJECT
public:
    // `rowImages`: the list shows its rows' image index as an icon in column 0.
    explicit ListTextProxy(QAbstractItemModel* source, bool rowImages, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The column's width as the form sets it.
    int ColumnWidth(int section) const;

private:
    bool rowImages_;
};
