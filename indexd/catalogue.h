#pragma once
// The files that the users online share, held in memory: a user's list lives
// only while the user is logged in, and each login sends it again.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SharedFile {
    std::string host;  // the FTP server the file travels through
    std::string artist, song, album, year, quality, size, comment, file;
    std::optional<uint64_t> sizeBytes;
    std::optional<uint64_t> bitRate;
    std::string folded;  // artist, song, album and file name, case folded, for the text search
};

// One "230 POST|ftp|user|artist|song|album|year|quality|size|comment|file|folder|"
// line of a shared-file batch; nothing when it is no such line.
std::optional<SharedFile> ParsePostLine(std::string_view line);

struct SearchQuery;

class Catalogue {
public:
    // More than this many files of one user are not taken.
    static constexpr size_t kMaxFilesPerUser = 20000;

    void logIn(const std::string& user);
    void logOut(const std::string& user);
    bool online(const std::string& user) const { return users_.count(user) > 0; }
    size_t usersOnline() const { return users_.size(); }
    size_t fileCount() const;

    // The first batch after a login replaces the list, later ones add to it
    // (a file name already listed takes the new values: a rescan sends the
    // whole list again); the number of files taken.
    size_t post(const std::string& user, std::vector<SharedFile> files, bool replace);

    struct Hit {
        const std::string* user;
        const SharedFile* file;
    };
    std::vector<Hit> search(const SearchQuery& query) const;
    const SharedFile* find(const std::string& user, std::string_view fileName) const;

private:
    struct Shelf {
        std::vector<SharedFile> files;
        std::unordered_map<std::string, size_t> byName;
    };
    std::map<std::string, Shelf> users_;
};
