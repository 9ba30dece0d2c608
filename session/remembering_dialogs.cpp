#include "session/remembering_dialogs.h"

#include "session/server_list_form.h"

void TRememberingDialogs::chooseServer(TServerListForm& form) {
    const bool first = firstChoice_;
    firstChoice_ = false;
    const std::optional<RememberedServer> last = memory_.last();
    if (last && last->atOnce && first) {
        form.chosen = true;
        form.chosenAddress = last->address;
        form.chosenName = last->name;
        form.chosenCity = last->city;
        form.Close(mrOk);
        return;
    }
    if (last) {
        form.preferredAddress = last->address;
        form.RememberCheck.setChecked(last->atOnce);
    }
    inner_.chooseServer(form);
    if (form.chosen)
        memory_.remember({form.chosenAddress, form.chosenName, form.chosenCity, form.RememberCheck.Checked()});
}
