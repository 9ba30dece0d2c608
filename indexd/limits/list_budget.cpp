#include "indexd/limits/list_budget.h"

#include <algorithm>
#include <vector>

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

ListBudget::Fit ListBudget::take(const std::string& user, size_t bytes) {
    auto it = users_.find(user);
    if (it == users_.end()) return Fit::Refused;
    Share& share = it->second;
    size_t& fromHost = hosts_[share.host];
    if (share.bytes + bytes > perUser_ || fromHost + bytes > perHost_) return Fit::Refused;
    if (used_ + bytes > total_) return share.bytes + bytes <= fairShare() ? Fit::NeedsRoom : Fit::Refused;
    used_ += bytes;
    share.bytes += bytes;
    fromHost += bytes;
    return Fit::Taken;
}

std::vector<std::pair<std::string, size_t>> ListBudget::givers(const std::string& taker, size_t bytes) const {
    const size_t share = fairShare();
    auto own = users_.find(taker);
    const size_t held = own == users_.end() ? 0 : own->second.bytes;
    if (held >= share) return {};
    bytes = std::min(bytes, share - held);
    // Those above their share, the largest first, brought down to one
    // level: the highest that frees the bytes (or the share itself).
    std::vector<std::pair<size_t, const std::string*>> above;
    for (const auto& [name, s] : users_)
        if (s.bytes > share && name != taker) above.push_back({s.bytes, &name});
    std::sort(above.begin(), above.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    size_t level = share, prefix = 0;
    for (size_t i = 0; i < above.size(); ++i) {
        prefix += above[i].first;
        // Bringing the first i+1 down to the next one's size (or the share)
        // frees this much; the level that frees just the bytes lies above it.
        const size_t next = i + 1 < above.size() ? above[i + 1].first : share;
        level = next;
        if (prefix - (i + 1) * next >= bytes) {
            level = (prefix - bytes) / (i + 1);
            break;
        }
    }
    std::vector<std::pair<std::string, size_t>> plan;
    for (const auto& [b, name] : above)
        if (b > level) plan.push_back({*name, b - level});
    return plan;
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
