#pragma once
// The server index address as the configuration dialog edits it: the one in
// use is shown, and a new one is kept in the settings file (so the window, the
// node and the desktop entry's launcher all take it), in use at once.

#include <string>

class ServerIndexSetting {
public:
    static constexpr const char* kName = "SONDREL_SERVER_INDEX_URL";

    // The address in use (the environment's, the file's or the default).
    static std::string Current();
    // The environment sets it, so a value in the file would not count.
    static bool SetOutsideTheFile();
    // Keeps `address` (blanks around it dropped; empty: back to the
    // default). False with the message to show when it is no http address
    // or cannot be saved.
    static bool Store(const std::string& address, std::string& message);
};
