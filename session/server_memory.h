#pragma once
// The server the user chose last, per program folder (each folder is its own
// user with its own profile), kept in the window's settings file; and whether
// the user asked for it to be taken at once when the program starts.

#include <QSettings>
#include <optional>
#include <string>

struct RememberedServer {
    std::string address, name, city;
    bool atOnce = false;
};

class TServerMemory {
public:
    TServerMemory(const std::string& settingsPath, const std::string& programFolder);

    std::optional<RememberedServer> last() const;
    void remember(const RememberedServer& server);

private:
    QString group() const;
    mutable QSettings settings_;
    std::string programFolder_;
};
