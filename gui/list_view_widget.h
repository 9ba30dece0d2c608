#pragma once
// A report-view list over a form's TListView: whole-row selection (one row,
// or several where the form acts on several) kept in step with the model both ways, widths and sort mark from the
// model, header clicks and double clicks handed to the form.

#include <QTimer>
#include <QTreeView>
#include <functional>

class TListView;
class ListTextProxy;

class ListViewWidget : public QTreeView {
    Q_OBJECT
public:
    struct Options {
        bool rowImages = false;
        bool multiSelect = false;                       // Ctrl and Shift select several rows
        bool widenToText = false;                       // a column grows until its texts show whole (never shrinks)
        std::function<void(int column)> onColumnClick;  // none: the header is not clickable
        std::function<void()> onDblClick;
    };

    ListViewWidget(TListView& model, Options options, QWidget* parent = nullptr);

    TListView& Model() const { return model_; }

    // How long a column waits before it widens to the texts changed meanwhile.
    static constexpr int kWidenDelayMs = 250;
    // Widens the columns to the rows changed since the last time, now (the timer's work).
    void widenToText();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showModelSelection();
    void showModelState();
    void noteChangedRows(int first, int last);

    TListView& model_;
    ListTextProxy* proxy_;
    Options options_;
    bool removingRows_ = false;
    bool showingModel_ = false;  // the view is being set from the model
    // Rows changed since the columns were last widened (first > last: none),
    // looked at a few times a second rather than at every progress tick.
    int dirtyFirst_ = 0, dirtyLast_ = -1;
    QTimer widenTimer_;
};
