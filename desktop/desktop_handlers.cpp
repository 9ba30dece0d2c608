// Placeholder handlers of the desktop integration until it lands.
#include "app/main_form.h"

void TMainForm::listenToMyMp3Click() {}
void TMainForm::SpeedButton2Click() {}
void TMainForm::OpenChatPage() {}
