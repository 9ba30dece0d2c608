#pragma once
// "Serveriu sarasas": the window of TServerListForm, fixed in size and centred
// on the main window.

#include "gui/form_dialog.h"

class TServerListForm;

class ServerListDialog : public FormDialog {
    Q_OBJECT
public:
    ServerListDialog(TServerListForm& form, QWidget* parent);
};
