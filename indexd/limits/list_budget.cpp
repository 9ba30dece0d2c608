#include "indexd/limits/list_budget.h"

#include <algorithm>

#include "indexd/catalogue/catalogue.h"

namespace {
// Per file beyond its text: the strings' own size, the list and name index entries.
constexpr size_t kFileOverhead = 320;
}  // namespace

size_t ListBudget::Cost(const SharedFile& f) {
    size_t bytes = kFileOverhead;
    for (const std::string* s :
         {&f.host, &f.artist, &f.song, &f.album, &f.year, &f.quality, &f.size, &f.comment, &f.file})
        bytes += s->size();
    // The searched text is kept folded as well, the name index keeps the
    // file name once more, and a search index about the searched text again.
    const size_t searched = f.artist.size() + f.song.size() + f.album.size() + f.file.size() + 3;
    return bytes + searched + f.file.size() + searched;
}

void ListBudget::restart(const std::string& user, const std::string& host) {
    loggedOut(user);
    users_[user].host = host;
}

bool ListBudget::take(const std::string& user, size_t bytes) {
    auto it = users_.find(user);
    if (it == users_.end()) return false;
    Share& share = it->second;
    size_t& fromHost = hosts_[share.host];
    if (used_ + bytes > total_ || share.bytes + bytes > perUser_ || fromHost + bytes > perHost_) return false;
    used_ += bytes;
    share.bytes += bytes;
    fromHost += bytes;
    return true;
}

void ListBudget::giveBack(const std::string& user, size_t bytes) {
    auto it = users_.find(user);
    if (it == users_.end()) return;
    bytes = std::min(bytes, it->second.bytes);
    it->second.bytes -= bytes;
    used_ -= bytes;
    if (auto h = hosts_.find(it->second.host); h != hosts_.end()) h->second -= std::min(bytes, h->second);
}

void ListBudget::loggedOut(const std::string& user) {
    auto it = users_.find(user);
    if (it == users_.end()) return;
    giveBack(user, it->second.bytes);
    if (auto h = hosts_.find(it->second.host); h != hosts_.end() && h->second == 0) hosts_.erase(h);
    users_.erase(it);
}

size_t ListBudget::ofUser(const std::string& user) const {
    auto it = users_.find(user);
    return it == users_.end() ? 0 : it->second.bytes;
}
