#include "desktop/default_player.h"

#include "desktop/xdg_association.h"
#include "platform/dialogs.h"
#include "platform/user_text.h"

namespace {

constexpr const char* kExtension = ".mp3";

std::string Fail(TDialogs& dialogs, const std::string& text, const std::string& caption) {
    dialogs.showMessage(text, caption, TMsgIcon::Error);
    return "0";
}

}  // namespace

std::string ExtractProgramPath(const std::string& commandLine) {
    std::string path;
    int quotes = 0;
    for (const char c : commandLine) {
        if (c == '"') {
            if (++quotes == 2) break;
            continue;
        }
        if (c == '%') break;
        path += c;
    }
    return path;
}

std::string FindDefaultPlayer(TDialogs& dialogs) {
    const std::string mimeType = MimeTypeForExtension(kExtension);
    if (mimeType.empty())
        return Fail(dialogs,
                    Translate("TMainForm", "Unable to find appropriate player to play this file. Ext:") + kExtension,
                    Translate("TMainForm", "error"));

    const std::vector<std::string> applications = ApplicationsForMimeType(mimeType);
    if (applications.empty())
        return Fail(dialogs, Translate("TMainForm", "Unable to find applcation defined to play this file"),
                    Translate("TMainForm", "error"));

    // The first listed application that is installed is the default.
    std::string entry;
    for (const std::string& id : applications) {
        entry = FindDesktopEntry(id);
        if (!entry.empty()) break;
    }
    if (entry.empty())
        return Fail(dialogs, Translate("TMainForm", "Error reading registry info"), Translate("TMainForm", "error"));

    const std::string commandLine = ReadDesktopExec(entry);
    if (commandLine.empty())
        return Fail(dialogs, Translate("TMainForm", "Error reading registry info"), Translate("TMainForm", "error"));

    const std::string path = ExtractProgramPath(commandLine);
    if (path.empty())
        return Fail(dialogs, Translate("TMainForm", "Couldn`t find default Media Player"),
                    Translate("TMainForm", "Registry Error"));
    return path;
}
