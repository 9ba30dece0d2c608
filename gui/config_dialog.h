#pragma once
// "Konfiguracija": the window of TConfigForm.

#include "gui/form_dialog.h"

class TConfigForm;

class ConfigDialog : public FormDialog {
    Q_OBJECT
public:
    ConfigDialog(TConfigForm& form, QWidget* parent);
};
