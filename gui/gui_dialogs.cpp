#include "gui/gui_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "gui/about_dialog.h"
#include "gui/config_dialog.h"
#include "gui/person_dialog.h"
#include "gui/server_list_dialog.h"
#include "gui/text_codec.h"
#include "profile/config_form.h"

namespace {

QMessageBox::Icon BoxIcon(TMsgIcon icon) {
    switch (icon) {
        case TMsgIcon::Error:
            return QMessageBox::Critical;
        case TMsgIcon::Warning:
            return QMessageBox::Warning;
        case TMsgIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

void GuiDialogs::showMessage(const std::string& text, const std::string& caption, TMsgIcon icon) {
    QMessageBox box(BoxIcon(icon), ToQString(caption), ToQString(text), QMessageBox::Ok, window_);
    box.exec();
}

void GuiDialogs::editProfile(TPersonForm& form) {
    PersonDialog dialog(form, window_);
    dialog.Run();
}

void GuiDialogs::configure(TConfigForm& form) {
    ConfigDialog dialog(form, window_);
    dialog.Run();
}

void GuiDialogs::chooseServer(TServerListForm& form) {
    ServerListDialog dialog(form, window_);
    dialog.Run();
}

void GuiDialogs::showAbout() {
    AboutDialog dialog(window_);
    dialog.exec();
}

bool GuiDialogs::chooseFolder(const std::string& start, std::string& chosen) {
    // The picker offers "Create New Folder", so a new folder can be made on the spot.
    const QString folder = QFileDialog::getExistingDirectory(
        window_, QCoreApplication::translate("TConfigForm", TConfigForm::kFolderLabel), ToQString(start),
        QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return false;
    chosen = FromQString(folder);
    return true;
}
