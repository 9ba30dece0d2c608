#include "gui/control_binding.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "gui/control_color.h"
#include "gui/text_codec.h"

namespace {

// Runs `update` now and whenever the model changes, for as long as `widget` lives.
template <class Model, class Update>
void Follow(QObject* widget, Model& model, Update update) {
    update();
    QObject::connect(&model, &Model::changed, widget, update);
}

}  // namespace

void BindButton(QAbstractButton* button, TButton& model, Handler onClick) {
    Follow(button, model, [button, &model] {
        if (!model.Caption().empty()) button->setText(ToQString(model.Caption()));
        button->setToolTip(ToQString(model.Hint()));
        button->setEnabled(model.Enabled());
    });
    if (onClick) QObject::connect(button, &QAbstractButton::clicked, button, [onClick] { onClick(); });
}

void BindAction(QAction* action, TButton& model, Handler onClick) {
    Follow(action, model, [action, &model] {
        const std::string& text = model.Caption().empty() ? model.Hint() : model.Caption();
        action->setText(ToQString(text));
        action->setToolTip(ToQString(model.Hint()));
        action->setEnabled(model.Enabled());
    });
    if (onClick) QObject::connect(action, &QAction::triggered, action, [onClick] { onClick(); });
}

void BindLabel(QLabel* label, TText& model) {
    Follow(label, model, [label, &model] {
        label->setText(ToQString(model.Text()));
        label->setEnabled(model.Enabled());
    });
}

void BindEdit(QLineEdit* edit, TEdit& model) {
    Follow(edit, model, [edit, &model] {
        const QString text = ToQString(model.Text());
        if (edit->text() != text) edit->setText(text);
        edit->setEnabled(model.Enabled());
        ApplyColor(edit, model.Color());
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [&model](const QString& text) { model.setText(FromQString(text)); });
}

void BindCombo(QComboBox* combo, TComboBox& model) {
    combo->setEditable(false);
    for (const std::string& item : model.Items()) combo->addItem(ToQString(item));
    Follow(combo, model, [combo, &model] {
        if (combo->currentIndex() != model.ItemIndex()) combo->setCurrentIndex(model.ItemIndex());
        combo->setEnabled(model.Enabled());
        ApplyColor(combo, model.Color());
    });
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [&model](int index) { model.setItemIndex(index); });
}

void BindCheck(QAbstractButton* button, TCheck& model, Handler onCheck) {
    // The form keeps its radio buttons exclusive; the widget only mirrors it.
    button->setCheckable(true);
    button->setAutoExclusive(false);
    Follow(button, model, [button, &model] {
        button->setText(ToQString(model.Caption()));
        if (button->isChecked() != model.Checked()) button->setChecked(model.Checked());
        button->setEnabled(model.Enabled());
    });
    QObject::connect(button, &QAbstractButton::clicked, button, [button, &model, onCheck](bool checked) {
        if (checked && onCheck) onCheck();
        button->setChecked(model.Checked());
    });
}

void BindImage(QLabel* label, TImage& model) {
    Follow(label, model, [label, &model] {
        label->setFixedHeight(model.Height());
        label->setVisible(model.Height() > 0);
    });
}
