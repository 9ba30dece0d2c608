#include "desktop/default_player.h"

#include "desktop/xdg_association.h"
#include "platform/dialogs.h"

namespace {

constexpr const char* kExtension = ".mp3";

std::string Fail(TDialogs& dialogs, const std::string& text, const char* caption) {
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
        return Fail(dialogs, std::string("Unable to find appropriate player to play this file. Ext:") + kExtension,
                    "error");

    const std::vector<std::string> applications = ApplicationsForMimeType(mimeType);
    if (applications.empty()) return Fail(dialogs, "Unable to find applcation defined to play this file", "error");

    // The first listed application that is installed is the default.
    std::string entry;
    for (const std::string& id : applications) {
        entry = FindDesktopEntry(id);
        if (!entry.empty()) break;
    }
    if (entry.empty()) return Fail(dialogs, "Error reading registry info", "error");

    const std::string commandLine = ReadDesktopExec(entry);
    if (commandLine.empty()) return Fail(dialogs, "Error reading registry info", "error");

    const std::string path = ExtractProgramPath(commandLine);
    if (path.empty()) return Fail(dialogs, "Couldn`t find default Media Player", "Registry Error");
    return path;
}
