#include "headless/headless_dialogs.h"

#include "app/main_form.h"
#include "profile/config_form.h"
#include "profile/person_form.h"

#include <cstdio>

void THeadlessDialogs::showMessage(const std::string& text, const std::string& caption, TMsgIcon) {
    if (form) form->LogDebug("[" + caption + "] " + text);
    else std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
}

void THeadlessDialogs::editProfile(TPersonForm& personForm) {
    // Nobody is there to type a profile in: the profile must exist already.
    personForm.Close(mrCancel);
    if (onFatal) onFatal("the profile names no user: write Temp/person.txt (name, e-mail, password, city, sex, "
                         "one a line) or set it up in the window first");
}

void THeadlessDialogs::configure(TConfigForm& configForm) {
    configForm.Close(mrCancel);
}

void THeadlessDialogs::chooseServer(TServerListForm&) {}
