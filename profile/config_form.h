#pragma once
// "Konfiguracija": the folder for received MP3 files, kept in Temp/options.dat
// as the single line "DOWNLOADDIR;<folder>", and the server index address,
// kept in the settings file.

#include "components/component.h"
#include "components/form.h"
#include "platform/user_text.h"

class TDialogs;

class TConfigForm : public TForm {
    Q_OBJECT
public:
    TConfigForm(TDialogs& dialogs, std::string folder, QObject* parent = nullptr);

    static constexpr const char* kCaption = QT_TRANSLATE_NOOP("TConfigForm", "Konfiguracija");
    static constexpr const char* kFolderLabel = QT_TRANSLATE_NOOP("TConfigForm", "Priimtu Mp3 bylu direktorija");
    static constexpr const char* kServerIndexLabel = QT_TRANSLATE_NOOP("TConfigForm", "Serveriu indekso adresas");

    TEdit downloadDir;
    // Says, as the folder is chosen or typed, when it does not exist or
    // cannot be written (received files then go to Downloaded).
    TLabel folderNote;
    // The server index address; disabled, with a note saying why, when the
    // environment sets it.
    TEdit serverIndexUrl;
    TLabel serverIndexNote;
    TButton SpeedButton1{Translate("TConfigForm", "Surasti")};
    TButton Button1{Translate("TConfigForm", "Ok")};
    TButton Button2{Translate("TConfigForm", "Cancel")};

    std::string OptionsPath() const;
    void FormCreate();         // load, apply the default, save at once
    void SpeedButton1Click();  // folder picker
    void Button1Click();       // save both, and close when that worked
    void Button2Click();
    bool Save();

private:
    TDialogs& dialogs_;
    std::string folder_;
};
