#include "gui/list_box_widget.h"

#include "components/list_box.h"
#include "gui/list_text_proxy.h"

ListBoxWidget::ListBoxWidget(TListBox& model, QWidget* parent) : QListView(parent), model_(model) {
    setModel(new ListTextProxy(&model, false, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.row() != model_.ItemIndex()) model_.setItemIndex(current.row());
    });
    connect(&model_, &TListBox::selectionChanged, this, &ListBoxWidget::showModelSelection);
    showModelSelection();
}

void ListBoxWidget::showModelSelection() {
    const int row = model_.ItemIndex();
    if (row == currentIndex().row()) return;
    if (row < 0) {
        clearSelection();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    setCurrentIndex(index);
    scrollTo(index);
}
