#pragma once
// The forms' dialogs and message boxes as Qt windows, modal over the main window.

#include "platform/dialogs.h"

class QWidget;

class GuiDialogs : public TDialogs {
public:
    // The window the dialogs are centred on (none before it exists).
    void setWindow(QWidget* window) { window_ = window; }

    void showMessage(const std::string& text, const std::string& caption, TMsgIcon icon) override;
    void editProfile(TPersonForm& form) override;
    void configure(TConfigForm& form) override;
    void chooseServer(TServerListForm& form) override;
    void showAbout() override;
    bool chooseFolder(const std::string& start, std::string& chosen) override;

private:
    QWidget* window_ = nullptr;
};
