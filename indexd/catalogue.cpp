#include "indexd/catalogue.h"

#include <algorithm>

#include "app/str_args.h"
#include "indexd/search_query.h"
#include "indexd/wire_text.h"

namespace {

constexpr size_t kMaxValue = 1024;  // as the client builds its values

std::string Value(const std::string& raw) {
    return FromPlaceholder(WithoutSeparators(std::string_view(raw).substr(0, kMaxValue), "|"));
}

int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = FoldAscii(a[i]), y = FoldAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Results come sorted by artist, then song, then owner, so a query gives the
// same answer whoever logged in first.
bool Before(const Catalogue::Hit& a, const Catalogue::Hit& b) {
    if (int c = CompareNoCase(a.file->artist, b.file->artist)) return c < 0;
    if (int c = CompareNoCase(a.file->song, b.file->song)) return c < 0;
    if (*a.user != *b.user) return *a.user < *b.user;
    return a.file->file < b.file->file;
}

}  // namespace

std::optional<SharedFile> ParsePostLine(std::string_view line) {
    const StrArgs f(line, "|");
    if (f.count < 11 || f.str(0) != "230 POST") return std::nullopt;
    // The FTP server is written even when empty, which makes its field
    // vanish; the user name is always there. With 11 fields it is the FTP
    // server that is missing.
    const int start = f.count == 11 ? 2 : 3;
    SharedFile file;
    file.host = start == 3 ? f.str(1) : std::string();
    file.artist = Value(f.str(start));
    file.song = Value(f.str(start + 1));
    file.album = Value(f.str(start + 2));
    file.year = Value(f.str(start + 3));
    file.quality = Value(f.str(start + 4));
    file.size = Value(f.str(start + 5));
    // A "|" inside a comment makes more fields; the file name and the folder
    // are always the last two.
    std::vector<std::string> comment;
    for (int i = start + 6; i < f.count - 2; ++i) comment.push_back(f.str(i));
    file.comment = Value(Join(comment, 0, comment.size(), "/"));
    file.file = Value(f.str(f.count - 2));
    if (file.file.empty() || HasControlBytes(file.file)) return std::nullopt;
    file.sizeBytes = ParseDecimal(file.size);
    file.bitRate = ParseDecimal(file.quality);
    file.folded = FoldAscii(file.artist + "\n" + file.song + "\n" + file.album + "\n" + file.file);
    return file;
}

void Catalogue::logIn(const std::string& user) {
    users_.try_emplace(user);
}

void Catalogue::logOut(const std::string& user) {
    users_.erase(user);
}

size_t Catalogue::fileCount() const {
    size_t n = 0;
    for (const auto& [user, shelf] : users_) n += shelf.files.size();
    return n;
}

size_t Catalogue::post(const std::string& user, std::vector<SharedFile> files, bool replace) {
    auto it = users_.find(user);
    if (it == users_.end()) return 0;
    Shelf& shelf = it->second;
    if (replace) {
        shelf.files.clear();
        shelf.byName.clear();
    }
    size_t taken = 0;
    for (SharedFile& file : files) {
        if (auto known = shelf.byName.find(file.file); known != shelf.byName.end()) {
            shelf.files[known->second] = std::move(file);
        } else {
            if (shelf.files.size() >= kMaxFilesPerUser) continue;
            shelf.byName.emplace(file.file, shelf.files.size());
            shelf.files.push_back(std::move(file));
        }
        ++taken;
    }
    return taken;
}

std::vector<Catalogue::Hit> Catalogue::search(const SearchQuery& query) const {
    std::vector<Hit> hits;
    if (query.count == 0) return hits;
    auto collect = [&](const std::string& user, const std::vector<SharedFile>& files) {
        for (const SharedFile& file : files)
            if (query.matches(user, file)) hits.push_back({&user, &file});
    };
    if (!query.user.empty()) {
        if (auto it = users_.find(query.user); it != users_.end()) collect(it->first, it->second.files);
    } else {
        for (const auto& [user, shelf] : users_) collect(user, shelf.files);
    }
    const size_t keep = std::min(hits.size(), query.count);
    std::partial_sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(keep), hits.end(), Before);
    hits.resize(keep);
    return hits;
}

const SharedFile* Catalogue::find(const std::string& user, std::string_view fileName) const {
    auto it = users_.find(user);
    if (it == users_.end()) return nullptr;
    auto known = it->second.byName.find(std::string(fileName));
    return known == it->second.byName.end() ? nullptr : &it->second.files[known->second];
}
