#pragma once
// Binds plain widgets to the forms' control models: the widget shows the
// model's state as it changes, and what the user does goes back to the model
// or to the form's handler. The connections end with the widget.

#include <functional>

#include "components/combo_box.h"
#include "components/component.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;

using Handler = std::function<void()>;

void BindButton(QAbstractButton* button, TButton& model, Handler onClick);
void BindAction(QAction* action, TButton& model, Handler onClick);
void BindLabel(QLabel* label, TText& model);
void BindEdit(QLineEdit* edit, TEdit& model);
void BindCombo(QComboBox* combo, TComboBox& model);
// A radio button: `onCheck` runs when the user checks it.
void BindCheck(QAbstractButton* button, TCheck& model, Handler onCheck);
void BindImage(QLabel* label, TImage& model);
