#include "gui/form_dialog.h"

#include "components/form.h"

FormDialog::FormDialog(TForm& form, std::function<void()> onCancel, QWidget* parent)
    : QDialog(parent), form_(form), onCancel_(std::move(onCancel)) {
    connect(&form_, &TForm::closeRequested, this,
            [this](int result) { done(result == mrOk ? QDialog::Accepted : QDialog::Rejected); });
}

void FormDialog::Run(const std::function<void()>& onShow) {
    if (onShow) onShow();
    if (!form_.Closed()) exec();
}

void FormDialog::reject() {
    if (!form_.Closed() && onCancel_) onCancel_();
    if (!form_.Closed()) QDialog::reject();
}
