#pragma once
// Dialogs of the console front end: message boxes go to the debug log (and so
// to standard error), every other dialog is answered by its default.

#include <functional>
#include <string>

#include "platform/dialogs.h"

class TMainForm;

class THeadlessDialogs : public TDialogs {
public:
    // Called when the program cannot go on without a person at the keyboard.
    std::function<void(const std::string& why)> onFatal;
    // The server list is being fetched and probed (true), or is done (false).
    std::function<void(bool)> onChoosing;
    // The server list led to no server, and why.
    std::function<void(const std::string& why)> onNoServer;
    TMainForm* form = nullptr;

    void showMessage(const std::string& text, const std::string& caption, TMsgIcon icon) override;
    void editProfile(TPersonForm& form) override;
    void configure(TConfigForm& form) override;
    void chooseServer(TServerListForm& form) override;
    void showAbout() override {}
    bool chooseFolder(const std::string&, std::string&) override { return false; }

private:
    void log(const std::string& line);
    // Confirms a row, or gives the reason why none.
    std::string choose(TServerListForm& list);
    // Takes `wanted` from the server index saved last time; false when it is not there.
    bool ChooseFromSavedIndex(TServerListForm& list, const std::string& wanted);
};
