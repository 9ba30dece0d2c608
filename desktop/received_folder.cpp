// Opening the folder of received files in the desktop's file manager.

#include "app/main_form.h"
#include "platform/dialogs.h"
#include "platform/process.h"

void TMainForm::SpeedButton2Click() {
    // What the file manager does later is its own affair; only a failed start is seen.
    if (!StartProcess({"xdg-open", Path("Downloaded")}))
        dialogs.showMessage(Tr("Negaliu atidaryti priimtu Mp3 bylu direktorijos"), Tr("Sondrel"), TMsgIcon::Warning);
}
