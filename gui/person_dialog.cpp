#include "gui/person_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "gui/control_binding.h"
#include "gui/named.h"
#include "profile/person_form.h"

PersonDialog::PersonDialog(TPersonForm& form, QWidget* parent)
    : FormDialog(
          form, [&form] { form.BitBtn2Click(); }, parent),
      form_(form) {
    setObjectName("PersonForm");
    setWindowTitle(QCoreApplication::translate("TPersonForm", TPersonForm::kCaption));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* heading = new QLabel(QCoreApplication::translate("TPersonForm", TPersonForm::kHeading), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    auto* fields = new QFormLayout;
    auto* name = Named(new QLineEdit(this), "Edit1");
    auto* email = Named(new QLineEdit(this), "Edit2");
    auto* password = Named(new QLineEdit(this), "Edit3");
    password->setEchoMode(QLineEdit::Password);
    for (auto [edit, model] : {std::pair{name, &form.Edit1}, {email, &form.Edit2}, {password, &form.Edit3}}) {
        edit->setMinimumWidth(220);
        BindEdit(edit, *model);
    }
    fields->addRow(QCoreApplication::translate("TPersonForm", "Vardas"), name);
    fields->addRow(QCoreApplication::translate("TPersonForm", "E-Mail adresas"), email);
    fields->addRow(QCoreApplication::translate("TPersonForm", "Slaptazodis"), password);

    auto* sex = new QHBoxLayout;
    auto* man = Named(new QRadioButton(this), "RadioButton1");
    BindCheck(man, form.RadioButton1, [&form] { form.checkRadio(1); });
    auto* woman = Named(new QRadioButton(this), "RadioButton2");
    BindCheck(woman, form.RadioButton2, [&form] { form.checkRadio(2); });
    sex->addWidget(man);
    sex->addWidget(woman);
    sex->addStretch();
    fields->addRow(QCoreApplication::translate("TPersonForm", "Lytis"), sex);

    auto* city = Named(new QComboBox(this), "cityBox");
    city->setMaxVisibleItems(20);
    BindCombo(city, form.cityBox);
    fields->addRow(QCoreApplication::translate("TPersonForm", "Miestas"), city);
    layout->addLayout(fields);

    layout->addLayout(OkCancelRow(
        form.BitBtn1, [&form] { form.BitBtn1Click(); }, form.BitBtn2, [&form] { form.BitBtn2Click(); }));
}

void PersonDialog::Run() {
    FormDialog::Run([this] { form_.FormShow(); });
}
