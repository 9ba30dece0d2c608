#pragma once
// One settings file for every front end: `~/.config/sondrel/sondrel.conf`
// ($XDG_CONFIG_HOME/sondrel/sondrel.conf when that is set, or the file
// SONDREL_CONFIG names), lines of NAME=value with the names of the
// environment settings (SONDREL_SERVER_INDEX_URL, SONDREL_DRIVES ...).
//
// The contract: at start each SONDREL_* value of the file is put into the
// process environment unless the environment already sets it (the
// environment wins). Every setting read with getenv therefore works from the
// file too, with no code of its own.
//
// The syntax is the one systemd's EnvironmentFile= reads for such lines:
// blanks around the name and the value are dropped, a value wholly in double
// or single quotes loses them, lines starting with "#" or ";" are comments,
// and a later line of a name wins over an earlier one.

#include <string>
#include <vector>

class SettingsFile {
public:
    struct Entry {
        std::string name, value;
    };
    // What loading did, for the log.
    struct Report {
        std::string path;
        bool found = false;
        int applied = 0;                 // values put into the environment
        std::vector<std::string> set;    // names the environment already set (left alone)
        std::vector<std::string> notes;  // lines ignored, and why
    };

    // The file in use: SONDREL_CONFIG, else under XDG_CONFIG_HOME (when it is
    // an absolute path), else under $HOME/.config.
    static std::string Path();

    // The entries of a file's text, in order; `notes` gets a line for each
    // line ignored.
    static std::vector<Entry> Parse(const std::string& text, std::vector<std::string>* notes = nullptr);

    // Reads the file and puts its values into the environment as the
    // contract says. Loading again puts in only what is still missing.
    static const Report& LoadIntoEnvironment();
    // The report of the load this process made (empty before any).
    static const Report& LastLoad();
    // The report as log lines: the file and what it gave, then each note.
    static std::vector<std::string> LogLines(const Report& report);
    // True when the environment holds a value of `name` that the file did
    // not give it: the file's value does not count then.
    static bool SetOutsideTheFile(const std::string& name);

    // Writes `name` with `value` into the file (one line in the place of the
    // first line of that name, or a new one at the end; an empty value takes
    // the name out), keeping every other line; saved whole. The process
    // environment follows. False with `error` when it cannot be saved.
    static bool Store(const std::string& name, const std::string& value, std::string& error);

    // A name the file may set.
    static bool IsSettingName(const std::string& name);

    static constexpr size_t kMaxFileBytes = 64 * 1024;
};
