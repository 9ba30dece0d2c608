// The settings file (~/.config/sondrel/sondrel.conf) as it may be found: any
// bytes, read at the start of the window and the node.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> notes;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const SettingsFile::Entry& entry : SettingsFile::Parse(text, &notes)) {
        // Every name taken is one the file may set, and no value has a line end.
        if (!SettingsFile::IsSettingName(entry.name)) __builtin_trap();
        if (entry.value.find('\n') != std::string::npos) __builtin_trap();
    }
    return 0;
}
