#pragma once
// The catalogue as a plain scan: every file of every user online is checked
// against each search. It is the measure the indexed catalogue (file_index.h)
// must answer like, file for file and in the same order, and the figure it
// is benchmarked against.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "indexd/index/shared_file.h"

struct SearchQuery;

class PlainCatalogue {
public:
    void logIn(const std::string& user);
    void logOut(const std::string& user);
    bool online(const std::string& user) const { return users_.count(user) > 0; }
    size_t usersOnline() const { return users_.size(); }
    size_t fileCount() const;
    size_t post(const std::string& user, std::vector<SharedFile> files, bool replace);
    std::vector<SearchHit> search(const SearchQuery& query) const;
    std::optional<SharedFile> find(const std::string& user, std::string_view fileName) const;

private:
    struct Entry {
        SharedFile file;
        std::string artist, song;  // alphabetical keys, for the order
        std::string folded;        // artist, song, album and file name, folded, for the text search
        char32_t artistFirst, songFirst, albumFirst;
    };
    struct Shelf {
        std::vector<Entry> files;
        std::unordered_map<std::string, size_t> byName;
    };
    bool matches(const std::string& owner, const Entry& entry, const SearchQuery& query) const;

    std::map<std::string, Shelf> users_;
};
