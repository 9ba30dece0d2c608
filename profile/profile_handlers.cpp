// The main window's profile and configuration buttons.

#include "app/main_form.h"
#include "platform/dialogs.h"
#include "profile/config_form.h"
#include "profile/person.h"
#include "profile/person_form.h"

void TMainForm::UserButtonClick() {
    // The open dialog's answer is the one that counts.
    if (profilePrompt.isOpen()) return;
    const ProfilePrompt::Showing showing(profilePrompt);
    TPersonForm form(dialogs, person.get());
    dialogs.editProfile(form);
    std::string why;
    if (form.saved && !person->save(&why)) {
        LogDebug("The profile was not saved (" + why + "); the file keeps the last one saved");
        dialogs.showMessage(Tr("Negaliu issaugoti asmens bylos"), Tr("Klaida!"), TMsgIcon::Error);
    }
}

void TMainForm::ToolButton2Click() {
    TConfigForm form(dialogs, programFolder);
    form.FormCreate();
    dialogs.configure(form);
}
