#pragma once
// The window's dialogs with the last chosen server remembered: the server
// list offers it first (selected, at the top), and when the user asked for
// it, the first choice of a run takes it at once without the list. A choice
// the user makes later (the Connect button) always shows the list.

#include "platform/dialogs.h"
#include "session/server_memory.h"

class TRememberingDialogs : public TDialogs {
public:
    TRememberingDialogs(TDialogs& inner, TServerMemory& memory) : inner_(inner), memory_(memory) {}

    void showMessage(const std::string& text, const std::string& caption, TMsgIcon icon) override {
        inner_.showMessage(text, caption, icon);
    }
    void editProfile(TPersonForm& form) override { inner_.editProfile(form); }
    void configure(TConfigForm& form) override { inner_.configure(form); }
    void chooseServer(TServerListForm& form) override;
    void showAbout() override { inner_.showAbout(); }
    bool chooseFolder(const std::string& start, std::string& chosen) override {
        return inner_.chooseFolder(start, chosen);
    }

private:
    TDialogs& inner_;
    TServerMemory& memory_;
    bool firstChoice_ = true;
};
