#pragma once
// Modal dialogs and message boxes as the forms ask for them. The desktop front
// end shows real windows (whose nested event loop keeps timers and sockets
// running); the console front end and the tests answer on their own.

#include <string>

class TPersonForm;
class TConfigForm;
class TServerListForm;

enum class TMsgIcon { Error, Warning, Information };

class TDialogs {
public:
    virtual ~TDialogs() = default;

    virtual void showMessage(const std::string& text, const std::string& caption, TMsgIcon icon) = 0;
    // Each shows the form modally and returns when the form has closed itself
    // (or the user closed the window, which counts as Cancel).
    virtual void editProfile(TPersonForm& form) = 0;
    virtual void configure(TConfigForm& form) = 0;
    virtual void chooseServer(TServerListForm& form) = 0;
    virtual void showAbout() = 0;
    // The folder picker: true and the chosen folder when the user confirmed.
    virtual bool chooseFolder(const std::string& start, std::string& chosen) = 0;
};
