#include "support/scripted_dialogs.h"

#include "profile/config_form.h"
#include "profile/person_form.h"

void ScriptedDialogs::showMessage(const std::string& text, const std::string& caption, TMsgIcon icon) {
    messages.push_back({text, caption, icon});
}

void ScriptedDialogs::editProfile(TPersonForm& form) {
    ++profileShown;
    form.FormShow();
    if (form.Closed()) return;
    if (onProfile) onProfile(form);
    else form.BitBtn2Click();
}

void ScriptedDialogs::configure(TConfigForm& form) {
    ++configShown;
    if (onConfig) onConfig(form);
    else form.Button2Click();
}

void ScriptedDialogs::chooseServer(TServerListForm& form) {
    ++serverListShown;
    if (onServerList) onServerList(form);
}

bool ScriptedDialogs::chooseFolder(const std::string& start, std::string& chosen) {
    return onFolder ? onFolder(start, chosen) : false;
}
