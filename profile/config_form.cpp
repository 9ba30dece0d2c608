#include "profile/config_form.h"

#include "desktop/received_folder.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"
#include "platform/saved_file.h"
#include "profile/options_file.h"
#include "profile/server_index_setting.h"

TConfigForm::TConfigForm(TDialogs& dialogs, std::string folder, QObject* parent)
    : TForm(parent), dialogs_(dialogs), folder_(std::move(folder)) {
    // A folder that cannot be used is kept all the same (a disk not plugged
    // in now, say); the note says where files go meanwhile.
    connect(&downloadDir, &TControl::changed, this,
            [this] { folderNote.setText(ReceivedFolder::Note(ReceivedFolder::Check(downloadDir.Text(), false))); });
}

std::string TConfigForm::OptionsPath() const {
    return ProgramPath(folder_, "Temp/options.dat");
}

void TConfigForm::FormCreate() {
    downloadDir.setText(ReadDownloadDir(OptionsPath()));
    if (downloadDir.Text().empty()) downloadDir.setText(ProgramPath(folder_, "Downloaded"));
    Save();
    serverIndexUrl.setText(ServerIndexSetting::Current());
    if (ServerIndexSetting::SetOutsideTheFile()) {
        serverIndexUrl.setEnabled(false);
        serverIndexNote.setText(
            FillArgs(Translate("TConfigForm", "Nustatyta aplinkos kintamuoju %1"), {ServerIndexSetting::kName}));
    }
}

bool TConfigForm::Save() {
    std::string why;
    if (!SavedFile::Save(OptionsPath(), "DOWNLOADDIR;" + downloadDir.Text() + "\n", why)) {
        dialogs_.showMessage(Translate("TConfigForm", "Unable To Save Configuration!"),
                             Translate("TConfigForm", "Error"), TMsgIcon::Error);
        return false;
    }
    return true;
}

void TConfigForm::SpeedButton1Click() {
    std::string chosen;
    if (dialogs_.chooseFolder(downloadDir.Text() + "/", chosen)) downloadDir.setText(chosen);
}

void TConfigForm::Button1Click() {
    if (!Save()) return;
    std::string message;
    if (serverIndexUrl.Enabled() && !ServerIndexSetting::Store(serverIndexUrl.Text(), message)) {
        dialogs_.showMessage(message, Translate("TConfigForm", "Klaida!"), TMsgIcon::Error);
        return;
    }
    Close(mrOk);
}

void TConfigForm::Button2Click() {
    Close(mrCancel);
}
