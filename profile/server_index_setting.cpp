#include "profile/server_index_setting.h"

#include "app/addresses.h"
#include "platform/settings_file.h"
#include "platform/user_text.h"

namespace {

std::string Trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

std::string ServerIndexSetting::Current() {
    return ServerIndexUrl();
}

bool ServerIndexSetting::SetOutsideTheFile() {
    return SettingsFile::SetOutsideTheFile(kName);
}

bool ServerIndexSetting::Store(const std::string& typed, std::string& message) {
    std::string address = Trimmed(typed);
    if (address == Current()) return true;
    if (address == kDefaultServerIndexUrl) address.clear();  // the default needs no line
    // The HTTP client speaks plain http only.
    if (!address.empty() && (address.compare(0, 7, "http://") != 0 || address.size() == 7 ||
                             address.find_first_of(" \t\r\n") != std::string::npos)) {
        message = Translate("TConfigForm",
                            "Serveriu indekso adresas turi prasideti \"http://\", pvz. "
                            "http://192.0.2.10:8080/pelkor/servlist.txt");
        return false;
    }
    std::string error;
    if (!SettingsFile::Store(kName, address, error)) {
        message =
            Translate("TConfigForm", "Negaliu issaugoti nustatymu bylos") + " " + SettingsFile::Path() + "\n" + error;
        return false;
    }
    return true;
}
