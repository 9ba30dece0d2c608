#include "gui/form_dialog.h"

#include "components/component.h"
#include "components/form.h"
#include "gui/control_binding.h"
#include "gui/named.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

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

QHBoxLayout* FormDialog::OkCancelRow(TButton& ok, std::function<void()> onOk, TButton& cancel,
                                     std::function<void()> onCancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* okButton = Named(new QPushButton(this), "BitBtn1");
    okButton->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
    okButton->setDefault(true);
    BindButton(okButton, ok, std::move(onOk));
    auto* cancelButton = Named(new QPushButton(this), "BitBtn2");
    cancelButton->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton));
    BindButton(cancelButton, cancel, std::move(onCancel));
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    return row;
}
