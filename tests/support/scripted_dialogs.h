#pragma once
// Dialogs answered by a script: every message box is recorded, and each
// dialog kind runs the function the test gave it (default: Cancel).

#include "platform/dialogs.h"

#include <functional>
#include <string>
#include <vector>

struct ShownMessage {
    std::string text, caption;
    TMsgIcon icon;
};

class ScriptedDialogs : public TDialogs {
public:
    std::vector<ShownMessage> messages;
    int profileShown = 0, configShown = 0, serverListShown = 0, aboutShown = 0;

    std::function<void(TPersonForm&)> onProfile;
    std::function<void(TConfigForm&)> onConfig;
    std::function<void(TServerListForm&)> onServerList;
    std::function<bool(const std::string& start, std::string& chosen)> onFolder;

    void showMessage(const std::string& text, const std::string& caption, TMsgIcon icon) override;
    void editProfile(TPersonForm& form) override;
    void configure(TConfigForm& form) override;
    void chooseServer(TServerListForm& form) override;
    void showAbout() override { ++aboutShown; }
    bool chooseFolder(const std::string& start, std::string& chosen) override;
};
