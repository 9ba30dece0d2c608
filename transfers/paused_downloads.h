#pragma once
// The downloads the user paused ("Sustabdyti"), kept in Temp/paused.dat so
// that a restart keeps them paused: one line per download, its owner, file
// name and size as the request names them, separated by "|" (which none of
// them can hold). A download of the list that comes back at the next login
// starts paused; "Testi", a cancel or a finished download takes it out.

#include <functional>
#include <string>

class TPausedDownloads {
public:
    // `path` gives the file (the program folder is known only once the form
    // has started); it is read and written whole at each change (a few lines).
    explicit TPausedDownloads(std::function<std::string()> path) : path_(std::move(path)) {}

    bool contains(const std::string& user, const std::string& file, const std::string& size) const;
    // False, with `error` set, when the file could not be saved.
    bool add(const std::string& user, const std::string& file, const std::string& size, std::string& error);
    bool remove(const std::string& user, const std::string& file, const std::string& size, std::string& error);

private:
    static std::string Key(const std::string& user, const std::string& file, const std::string& size);
    std::function<std::string()> path_;
};
