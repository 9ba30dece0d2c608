#include "gui/list_view_widget.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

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
    setSelectionMode(options_.multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);  // the forms sort their rows themselves
    setIconSize(QSize(16, 16));

    QHeaderView* head = header();
    // The last column takes the room the window gives beyond the others.
    head->setStretchLastSection(true);
    head->setSectionsMovable(false);
    head->setSectionsClickable(static_cast<bool>(options_.onColumnClick));
    head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < proxy_->columnCount(); ++column)
        head->resizeSection(column, proxy_->ColumnWidth(column));
    if (options_.onColumnClick)
        connect(head, &QHeaderView::sectionClicked, this, [this](int column) { options_.onColumnClick(column); });

    auto showInModel = [this] {
        if (removingRows_ || showingModel_) return;
        std::vector<int> rows;
        for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
        const QModelIndex current = selectionModel()->currentIndex();
        model_.setSelectedRows(rows, current.isValid() ? current.row() : -1);
    };
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, showInModel);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, showInModel);
    if (options_.widenToText) {
        widenTimer_.setSingleShot(true);
        widenTimer_.setInterval(kWidenDelayMs);
        connect(&widenTimer_, &QTimer::timeout, this, &ListViewWidget::widenToText);
        connect(proxy_, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) { noteChangedRows(from.row(), to.row()); });
        connect(proxy_, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { noteChangedRows(first, last); });
        // The captions, before any row.
        for (int column = 0; column + 1 < header()->count(); ++column)
            header()->resizeSection(column, std::max(header()->sectionSize(column), header()->sectionSizeHint(column)));
    }
    connect(&model_, &TListView::selectionChanged, this, &ListViewWidget::showModelSelection);
    connect(&model_, &TListView::changed, this, &ListViewWidget::showModelState);
    showModelSelection();
    showModelState();
}

void ListViewWidget::showModelSelection() {
    const int row = model_.Selected();
    const std::vector<int>& wanted = model_.SelectedRows();
    std::vector<int> shown;
    for (const QModelIndex& index : selectionModel()->selectedRows()) shown.push_back(index.row());
    std::sort(shown.begin(), shown.end());
    const QModelIndex current = selectionModel()->currentIndex();
    if (shown == wanted && (row < 0 || (current.isValid() && current.row() == row))) return;
    const bool wasShowing = showingModel_;
    showingModel_ = true;
    QItemSelection selection;
    for (int r : wanted) selection.select(proxy_->index(r, 0), proxy_->index(r, proxy_->columnCount() - 1));
    if (row >= 0) selectionModel()->setCurrentIndex(proxy_->index(row, 0), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    showingModel_ = wasShowing;
    if (row >= 0) scrollTo(proxy_->index(row, 0));
}

void ListViewWidget::noteChangedRows(int first, int last) {
    if (dirtyFirst_ > dirtyLast_) {
        dirtyFirst_ = first;
        dirtyLast_ = last;
    } else {
        dirtyFirst_ = std::min(dirtyFirst_, first);
        dirtyLast_ = std::max(dirtyLast_, last);
    }
    if (!widenTimer_.isActive()) widenTimer_.start();
}

void ListViewWidget::widenToText() {
    const int first = std::max(dirtyFirst_, 0), last = std::min(dirtyLast_, proxy_->rowCount() - 1);
    dirtyFirst_ = 0;
    dirtyLast_ = -1;
    QHeaderView* head = header();
    // Only the cells of the rows that changed; the last column stretches with the window already.
    for (int column = 0; column + 1 < head->count(); ++column) {
        int needed = 0;
        for (int row = first; row <= last; ++row)
            needed = std::max(needed, sizeHintForIndex(proxy_->index(row, column)).width());
        if (column == 0) needed += indentation();  // the row's picture stands in the first column
        if (needed > head->sectionSize(column)) head->resizeSection(column, needed);
    }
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
