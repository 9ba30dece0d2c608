#pragma once
// A list box over a form's TListBox; it follows the selected line, which the
// debug log moves to the newest one.

#include <QListView>

class TListBox;

class ListBoxWidget : public QListView {
    Q_OBJECT
public:
    explicit ListBoxWidget(TListBox& model, QWidget* parent = nullptr);

private:
    void showModelSelection();

    TListBox& model_;
};
