#include "gui/list_view_widget.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "components/list_view.h"
#include "gui/control_color.h"
#include "gui/list_text_proxy.h"

ListViewWidget::ListViewWidget(TListView& model, Options options, QWidget* parent)
    : QTreeView(parent),
      model_(model),
      proxy_(new ListTextProxy(&model, options.rowImages, this)),
      options_(std::move(options)) {
    // Qt moves a single selection to the next row when its row goes; the
    // form's list leaves none selected then. The view's selection does not
    // reach the model while rows go, and shows the model's afterwards.
    connect(proxy_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { removingRows_ = true; });
    setModel(proxy_);
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, [this] {
        removingRows_ = false;
        QMetaObject::invokeMethod(this, &ListViewWidget::showModelSelection, Qt::QueuedConnection);
    });
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);  // the forms sort their rows themselves
    setIconSize(QSize(16, 16));

    QHeaderView* head = header();
    head->setStretchLastSection(false);
    head->setSectionsMovable(false);
    head->setSectionsClickable(static_cast<bool>(options_.onColumnClick));
    head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < proxy_->columnCount(); ++column)
        head->resizeSection(column, proxy_->ColumnWidth(column));
    if (options_.onColumnClick)
        connect(head, &QHeaderView::sectionClicked, this, [this](int column) { options_.onColumnClick(column); });

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (removingRows_) return;
        const QModelIndexList rows = selectionModel()->selectedRows();
        model_.setSelected(rows.isEmpty() ? -1 : rows.first().row());
    });
    connect(&model_, &TListView::selectionChanged, this, &ListViewWidget::showModelSelection);
    connect(&model_, &TListView::changed, this, &ListViewWidget::showModelState);
    showModelSelection();
    showModelState();
}

void ListViewWidget::showModelSelection() {
    const int row = model_.Selected();
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (row < 0) {
        if (!rows.isEmpty()) clearSelection();
        return;
    }
    if (rows.size() == 1 && rows.first().row() == row) return;
    const QModelIndex index = proxy_->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void ListViewWidget::showModelState() {
    setEnabled(model_.Enabled());
    ApplyColor(this, model_.Color());
}

void ListViewWidget::mousePressEvent(QMouseEvent* event) {
    // A click beside the rows leaves none selected, as the form expects.
    if (!indexAt(event->position().toPoint()).isValid()) clearSelection();
    QTreeView::mousePressEvent(event);
}

void ListViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (options_.onDblClick) options_.onDblClick();
}
