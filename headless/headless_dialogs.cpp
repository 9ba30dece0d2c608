#include "headless/headless_dialogs.h"

#include <QEventLoop>
#include <QtGlobal>
#include <cstdio>

#include "app/addresses.h"
#include "app/main_form.h"
#include "headless/log_lines.h"
#include "platform/settings.h"
#include "profile/config_form.h"
#include "profile/person_form.h"
#include "session/server_index_file.h"
#include "session/server_list_form.h"

// One log line per line of the text, each with the caption, so that every
// line of the message carries its stamp.
void THeadlessDialogs::showMessage(const std::string& text, const std::string& caption, TMsgIcon) {
    for (const std::string& line : TextLines(text)) {
        if (form)
            form->LogDebug("[" + caption + "] " + line);
        else
            std::fprintf(stderr, "[%s] %s\n", caption.c_str(), line.c_str());
    }
}

void THeadlessDialogs::editProfile(TPersonForm& personForm) {
    // Nobody is there to type a profile in: the profile must exist already.
    personForm.Close(mrCancel);
    if (onFatal)
        onFatal(
            "the profile names no user: write Temp/person.txt (name, e-mail, password, city, sex, "
            "one a line) or set it up in the window first");
}

void THeadlessDialogs::configure(TConfigForm& configForm) {
    configForm.Close(mrCancel);
}

void THeadlessDialogs::log(const std::string& line) {
    if (form)
        form->LogDebug(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// A node told which server to take need not wait for the server index: when
// it cannot be fetched, the list saved last time names the server as well.
bool THeadlessDialogs::ChooseFromSavedIndex(TServerListForm& list, const std::string& wanted) {
    const std::optional<std::vector<ServerIndexRow>> rows = ReadServerIndex(list.IndexPath());
    if (!rows) return false;
    for (const ServerIndexRow& row : *rows) {
        if (row.address.size() != wanted.size() || qstrnicmp(row.address.data(), wanted.data(), wanted.size()) != 0)
            continue;
        log("Server list: the server index could not be fetched; choosing " + row.name + " (" + row.address +
            ") from the list saved in " + list.IndexPath());
        list.chosen = true;
        list.chosenAddress = row.address;
        list.chosenName = row.name;
        list.chosenCity = row.city;
        return true;
    }
    log("Server list: SONDREL_SERVER " + wanted + " is not in the list saved in " + list.IndexPath() + " either");
    return false;
}

// The list is fetched and probed as in the window; then the row named by
// SONDREL_SERVER is confirmed, or without it the first row that answered
// its probe with a user count.
void THeadlessDialogs::chooseServer(TServerListForm& list) {
    if (onChoosing) onChoosing(true);
    const std::string why = choose(list);
    if (onChoosing) onChoosing(false);
    if (!why.empty() && onNoServer) onNoServer(why);
}

std::string THeadlessDialogs::choose(TServerListForm& list) {
    if (!list.Closed() && !list.probingOver) {
        QEventLoop loop;
        QObject::connect(&list, &TForm::closeRequested, &loop, &QEventLoop::quit);
        QObject::connect(&list, &TServerListForm::probingFinished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const std::string wanted = Setting("SONDREL_SERVER", "");
    if (list.Closed()) {
        log("Server list: closed without a choice");
        if (!wanted.empty() && ChooseFromSavedIndex(list, wanted)) return {};
        return "the server index " + ServerIndexUrl() + " could not be read";
    }
    const TListView& rows = list.ServerListView;
    int pick = -1;
    for (int row = 0; row < rows.Count() && pick < 0; ++row) {
        const std::string& address = rows.Item(row).subItem(1);
        const std::string& users = rows.Item(row).subItem(2);
        if (!wanted.empty()) {
            if (address.size() == wanted.size() && qstrnicmp(address.data(), wanted.data(), address.size()) == 0)
                pick = row;
        } else if (!users.empty() && users != "Nedirba") {
            pick = row;
        }
    }
    if (pick < 0) {
        const std::string why = wanted.empty() ? "no server of the server list answered its probe"
                                               : "SONDREL_SERVER " + wanted + " is not in the server list";
        log("Server list: " + why + "; not connecting now");
        list.BitBtn2Click();
        return why;
    }
    log("Server list: choosing " + rows.Item(pick).caption + " (" + rows.Item(pick).subItem(1) + ")");
    list.ServerListView.setSelected(pick);
    list.BitBtn1Click();
    return {};
}
