#include "indexd/catalogue/plain_catalogue.h"

#include <algorithm>

#include "indexd/index/search_query.h"
#include "text/alphabetical_order.h"
#include "text/search_fold.h"

void PlainCatalogue::logIn(const std::string& user) {
    users_.try_emplace(user);
}

void PlainCatalogue::logOut(const std::string& user) {
    users_.erase(user);
}

size_t PlainCatalogue::fileCount() const {
    size_t n = 0;
    for (const auto& [user, shelf] : users_) n += shelf.files.size();
    return n;
}

size_t PlainCatalogue::post(const std::string& user, std::vector<SharedFile> files, bool replace) {
    auto it = users_.find(user);
    if (it == users_.end()) return 0;
    Shelf& shelf = it->second;
    if (replace) {
        shelf.files.clear();
        shelf.byName.clear();
    }
    size_t taken = 0;
    for (SharedFile& file : files) {
        Entry entry{std::move(file), {}, {}, {}, 0, 0, 0};
        const SharedFile& f = entry.file;
        entry.artist = AlphabeticalKey(f.artist);
        entry.song = AlphabeticalKey(f.song);
        entry.folded = FoldForSearch(f.artist) + "\n" + FoldForSearch(f.song) + "\n" + FoldForSearch(f.album) + "\n" +
                       FoldForSearch(f.file);
        entry.artistFirst = FoldedFirstChar(f.artist);
        entry.songFirst = FoldedFirstChar(f.song);
        entry.albumFirst = FoldedFirstChar(f.album);
        if (auto known = shelf.byName.find(f.file); known != shelf.byName.end()) {
            shelf.files[known->second] = std::move(entry);
        } else {
            if (shelf.files.size() >= kMaxFilesPerUser) continue;
            shelf.byName.emplace(f.file, shelf.files.size());
            shelf.files.push_back(std::move(entry));
        }
        ++taken;
    }
    return taken;
}

bool PlainCatalogue::matches(const std::string& owner, const Entry& entry, const SearchQuery& q) const {
    const SharedFile& file = entry.file;
    if (owner == q.own) return false;
    if (!q.user.empty() && owner != q.user) return false;
    if ((q.artistLetter && entry.artistFirst != q.artistLetter) || (q.songLetter && entry.songFirst != q.songLetter) ||
        (q.albumLetter && entry.albumFirst != q.albumLetter))
        return false;
    if (q.maxBitRate && (!file.bitRate || *file.bitRate > *q.maxBitRate)) return false;
    if (q.sizeBelow && (!file.sizeBytes || *file.sizeBytes >= *q.sizeBelow)) return false;
    for (const std::string& word : q.words)
        if (entry.folded.find(word) == std::string::npos) return false;
    return true;
}

std::vector<SearchHit> PlainCatalogue::search(const SearchQuery& query) const {
    struct Found {
        const std::string* user;
        const Entry* entry;
    };
    std::vector<Found> found;
    if (query.count == 0) return {};
    auto collect = [&](const std::string& user, const std::vector<Entry>& files) {
        for (const Entry& entry : files)
            if (matches(user, entry, query)) found.push_back({&user, &entry});
    };
    if (!query.user.empty()) {
        if (auto it = users_.find(query.user); it != users_.end()) collect(it->first, it->second.files);
    } else {
        for (const auto& [user, shelf] : users_) collect(user, shelf.files);
    }
    // Results come sorted by artist, then song, as people read them
    // (text/alphabetical_order.h), then owner, so a query gives the same
    // answer whoever logged in first.
    auto before = [](const Found& a, const Found& b) {
        if (int c = a.entry->artist.compare(b.entry->artist)) return c < 0;
        if (int c = a.entry->song.compare(b.entry->song)) return c < 0;
        if (*a.user != *b.user) return *a.user < *b.user;
        return a.entry->file.file < b.entry->file.file;
    };
    const size_t keep = std::min(found.size(), query.count);
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end(), before);
    std::vector<SearchHit> hits;
    for (size_t i = 0; i < keep; ++i) hits.push_back({found[i].user, found[i].entry->file});
    return hits;
}

std::optional<SharedFile> PlainCatalogue::find(const std::string& user, std::string_view fileName) const {
    auto it = users_.find(user);
    if (it == users_.end()) return std::nullopt;
    auto known = it->second.byName.find(std::string(fileName));
    if (known == it->second.byName.end()) return std::nullopt;
    return it->second.files[known->second].file;
}
