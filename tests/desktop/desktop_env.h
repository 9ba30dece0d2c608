#pragma once
// A desktop of the test's own: HOME, the XDG folders and PATH point into a
// fresh folder for the test's life (and back afterwards), so that the
// associations and programs a test registers are the only ones there are.

#include <map>
#include <optional>
#include <string>
#include <vector>

class DesktopEnv {
public:
    DesktopEnv();
    ~DesktopEnv();
    DesktopEnv(const DesktopEnv&) = delete;
    DesktopEnv& operator=(const DesktopEnv&) = delete;

    const std::string& root() const { return root_; }
    std::string home() const { return root_ + "/home"; }
    std::string dataDir() const { return root_ + "/share"; }      // the one of $XDG_DATA_DIRS
    std::string configDir() const { return root_ + "/etc/xdg"; }  // the one of $XDG_CONFIG_DIRS
    std::string binDir() const { return root_ + "/bin"; }         // first on PATH, before the system's

    // Writes a file below the root (folders made as needed).
    void write(const std::string& rest, const std::string& text, bool executable = false) const;
    // The system's MIME database names ".mp3" audio/mpeg.
    void registerMp3Type() const;
    // The user's mimeapps.list makes `ids` ("a.desktop;b.desktop;") the default for audio/mpeg.
    void setUserDefault(const std::string& ids) const;
    // A desktop entry in the system's applications folder.
    void addEntry(const std::string& id, const std::string& body) const;

    // Writes a program at `rest` that records its arguments; arguments()
    // reads them back once it has run (none before).
    std::string addRecorder(const std::string& rest);
    std::optional<std::vector<std::string>> arguments() const;

private:
    std::string root_;
    std::string record_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// What a desktop entry for a player whose command line is `exec` holds.
std::string PlayerEntry(const std::string& exec);
