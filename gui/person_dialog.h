#pragma once
// "Vartotojo nustatymai": the window of TPersonForm.

#include "gui/form_dialog.h"

class TPersonForm;

class PersonDialog : public FormDialog {
    Q_OBJECT
public:
    PersonDialog(TPersonForm& form, QWidget* parent);

    // FormShow, then the modal showing.
    void Run();

private:
    TPersonForm& form_;
};
