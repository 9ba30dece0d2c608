// Playing one of the user's own files in the desktop's default player.

#include "app/main_form.h"
#include "desktop/default_player.h"
#include "desktop/player_command.h"
#include "platform/dialogs.h"
#include "platform/process.h"

namespace {

constexpr int kFileNameSubItem = 6;  // "Bylos pavadinimas"
constexpr int kFolderSubItem = 7;    // "Bylos kelias", ending in "/"

}  // namespace

void TMainForm::listenToMyMp3Click() {
    if (!MyMp3Files.HasSelection()) return;
    // Taken before any message box: its event loop may change the list.
    const TListItem& row = MyMp3Files.Item(MyMp3Files.Selected());
    const std::string file = row.subItem(kFolderSubItem) + row.subItem(kFileNameSubItem);

    const std::string player = FindDefaultPlayer(dialogs);
    if (player == "0") return;
    // The file is one argument of the player, never a shell's text.
    if (!StartProcess(PlayerCommand(player, file)))
        dialogs.showMessage(Tr("There was an error loading your default media player"), Tr("sondrel"),
                            TMsgIcon::Warning);
}
