#include "gui/list_text_proxy.h"

#include "components/list_view.h"
#include "gui/list_icons.h"
#include "gui/text_codec.h"

namespace {

QVariant AsText(const QVariant& value) {
    return value.typeId() == QMetaType::QByteArray ? QVariant(ToQString(value.toByteArray())) : value;
}

}  // namespace

ListTextProxy::ListTextProxy(QAbstractItemModel* source, bool rowImages, QObject* parent)
    : QIdentityProxyModel(parent), rowImages_(rowImages) {
    setSourceModel(source);
}

QVariant ListTextProxy::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return AsText(QIdentityProxyModel::data(index, Qt::DisplayRole));
    if (role == Qt::DecorationRole) {
        if (!rowImages_ || index.column() != 0) return {};
        const QVariant image = QIdentityProxyModel::data(index, TListView::ImageIndexRole);
        return image.isValid() ? QVariant(RowImage(image.toInt())) : QVariant();
    }
    return QIdentityProxyModel::data(index, role);
}

QVariant ListTextProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole) return AsText(QIdentityProxyModel::headerData(section, orientation, role));
    if (role == Qt::DecorationRole) {
        const QVariant image = QIdentityProxyModel::headerData(section, orientation, TListView::HeaderImageRole);
        return image.isValid() && image.toInt() == 2 ? QVariant(SortMarkImage()) : QVariant();
    }
    if (role == Qt::TextAlignmentRole) {
        // A centred column has its caption centred too.
        const auto* list = qobject_cast<const TListView*>(sourceModel());
        if (list && orientation == Qt::Horizontal && section >= 0 && section < int(list->Columns().size()) &&
            list->Columns()[section].align == TListColumn::Center)
            return int(Qt::AlignCenter);
        return {};
    }
    // The forms give a column's width as a plain number, which a header would
    // take for a size: the view sets the widths itself (ColumnWidth).
    if (role == Qt::SizeHintRole) return {};
    return QIdentityProxyModel::headerData(section, orientation, role);
}

int ListTextProxy::ColumnWidth(int section) const {
    const QVariant width = QIdentityProxyModel::headerData(section, Qt::Horizontal, Qt::SizeHintRole);
    return width.isValid() ? width.toInt() : 100;
}
