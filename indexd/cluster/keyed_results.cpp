#include "indexd/cluster/keyed_results.h"

#include <algorithm>

#include "indexd/core/wire_text.h"
#include "text/alphabetical_order.h"

namespace {
// A result line's fields and the two keys before them, each followed by "|".
constexpr size_t kResultFields = 10;

// A text's alphabetical key as hex digits: they order as the key's bytes do
// and hold none of the link line's separators.
std::string HexKey(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::string key = AlphabeticalKey(text);
    std::string hex;
    hex.reserve(key.size() * 2);
    for (const unsigned char b : key) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

}  // namespace

bool ResultBefore(const KeyedResult& a, const KeyedResult& b) {
    if (int c = a.artist.compare(b.artist)) return c < 0;
    if (int c = a.song.compare(b.song)) return c < 0;
    if (a.user != b.user) return a.user < b.user;
    return a.file < b.file;
}

KeyedResult KeyedOf(const SearchHit& hit) {
    const SharedFile& f = hit.file;
    KeyedResult r;
    r.artist = HexKey(f.artist);
    r.song = HexKey(f.song);
    r.user = *hit.user;
    r.file = f.file;
    for (const std::string* value :
         {&f.host, hit.user, &f.artist, &f.song, &f.album, &f.year, &f.quality, &f.size, &f.comment, &f.file}) {
        r.line += ToPlaceholder(WithoutSeparators(*value, "|"));
        r.line += '|';
    }
    return r;
}

std::string LinkLine(const KeyedResult& r) {
    return r.artist + "|" + r.song + "|" + r.line;
}

std::optional<KeyedResult> ParseLinkLine(std::string_view line) {
    const std::vector<std::string> f = SplitKeepingEmpty(line, '|');
    if (f.size() != kResultFields + 3 || !f.back().empty()) return std::nullopt;
    KeyedResult r;
    r.artist = f[0];
    r.song = f[1];
    r.user = f[3];
    r.file = f[11];
    r.line = std::string(line.substr(f[0].size() + f[1].size() + 2));
    if (r.user.empty() || r.user == "NULL") return std::nullopt;
    return r;
}

std::vector<KeyedResult> MergeResults(std::vector<std::vector<KeyedResult>> lists, size_t count) {
    // Each list is in its server's order already; sorting it again costs
    // little and keeps the merge right should two servers' orders differ.
    for (auto& list : lists) std::stable_sort(list.begin(), list.end(), ResultBefore);
    std::vector<size_t> at(lists.size(), 0);
    std::vector<KeyedResult> merged;
    while (merged.size() < count) {
        size_t best = lists.size();
        for (size_t i = 0; i < lists.size(); ++i) {
            if (at[i] >= lists[i].size()) continue;
            if (best == lists.size() || ResultBefore(lists[i][at[i]], lists[best][at[best]])) best = i;
        }
        if (best == lists.size()) break;
        merged.push_back(lists[best][at[best]++]);
    }
    return merged;
}

std::string ResultText(const std::vector<KeyedResult>& results) {
    std::string text;
    for (const KeyedResult& r : results) {
        text += r.line;
        text += "\r\n";
    }
    return text;
}
