#pragma once
// A modal window over a dialog form: it ends when the form closes itself, and
// closing its frame (or Esc) is the form's Cancel.

#include <QDialog>
#include <functional>

class QHBoxLayout;
class TButton;
class TForm;

class FormDialog : public QDialog {
    Q_OBJECT
public:
    FormDialog(TForm& form, std::function<void()> onCancel, QWidget* parent);

    // Runs `onShow`, then shows the dialog modally unless the form has already
    // closed itself. The nested event loop keeps the main form's timers going.
    void Run(const std::function<void()>& onShow = nullptr);

protected:
    void reject() override;
    // The row of the OK and Cancel buttons at the bottom of a dialog, bound
    // to the form's two buttons.
    QHBoxLayout* OkCancelRow(TButton& ok, std::function<void()> onOk, TButton& cancel,
                             std::function<void()> onCancel);

private:
    TForm& form_;
    std::function<void()> onCancel_;
};
