// Opening the folder of received files in the desktop's file manager: the
// folder finished downloads go to now.

#include "app/main_form.h"
#include "desktop/received_folder.h"
#include "platform/dialogs.h"
#include "platform/process.h"

void TMainForm::SpeedButton2Click() {
    std::string why;
    const std::string folder = ReceivedFolder::Current(programFolder, &why);
    if (!why.empty()) LogDebug(why);
    // What the file manager does later is its own affair; only a failed start is seen.
    if (!StartProcess({"xdg-open", folder}))
        dialogs.showMessage(Tr("Negaliu atidaryti priimtu Mp3 bylu direktorijos"), Tr("Sondrel"), TMsgIcon::Warning);
}
