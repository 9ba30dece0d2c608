#include "profile/config_form.h"

#include <cstdio>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "platform/saved_file.h"
#include "profile/server_index_setting.h"
#include "protocol/str_args.h"

namespace {
constexpr size_t kLineLimit = 255;
}

TConfigForm::TConfigForm(TDialogs& dialogs, std::string folder, QObject* parent)
    : TForm(parent), dialogs_(dialogs), folder_(std::move(folder)) {}

std::string TConfigForm::OptionsPath() const {
    return ProgramPath(folder_, "Temp/options.dat");
}

void TConfigForm::FormCreate() {
    if (std::FILE* f = std::fopen(OptionsPath().c_str(), "r")) {
        std::string line;
        while (ReadTextLine(f, line, kLineLimit)) {
            if (line.empty()) continue;
            StrArgs args(line, ";");
            if (args.count >= 2 && std::string(args.field(0)) == "DOWNLOADDIR") downloadDir.setText(args.field(1));
        }
        std::fclose(f);
    }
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
        dialogs_.showMessage(message, "Klaida!", TMsgIcon::Error);
        return;
    }
    Close(mrOk);
}

void TConfigForm::Button2Click() {
    Close(mrCancel);
}
