#include "indexd/index/search_query.h"

#include <algorithm>

#include "protocol/str_args.h"
#include "indexd/core/wire_text.h"
#include "text/search_fold.h"

namespace {

constexpr uint64_t kMegabyte = 1048576;

bool IsNone(const std::string& value) {
    return value.empty() || value == "NONE";
}

char32_t Letter(const std::string& value) {
    return IsNone(value) ? 0 : FoldedFirstChar(value);
}

// The words a file must hold, so that each costs one match: a word is kept
// once, and a word found inside another is dropped, since any file with the
// longer one has it too.
std::vector<std::string> SearchWords(const std::string& folded) {
    std::vector<std::string> words;
    const StrArgs split(folded, " \t");
    for (int i = 0; i < split.count && words.size() < SearchQuery::kMaxWords; ++i) {
        std::string word = split.str(i);
        if (word.size() > SearchQuery::kMaxWordLength) {
            // Cut where a character starts, so that the cut word is still text.
            size_t cut = SearchQuery::kMaxWordLength;
            while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
            word.resize(cut);
        }
        if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
    }
    std::vector<std::string> kept;
    for (size_t i = 0; i < words.size(); ++i) {
        bool inside = false;
        for (size_t j = 0; j < words.size() && !inside; ++j)
            inside = j != i && words[j].size() > words[i].size() && words[j].find(words[i]) != std::string::npos;
        if (!inside) kept.push_back(words[i]);
    }
    return kept;
}

}  // namespace

std::optional<SearchQuery> SearchQuery::Parse(std::string_view line) {
    const StrArgs fields(line, "|");
    if (fields.count < 10 || fields.str(0) != "230 SEARCH") return std::nullopt;
    // The eight fields after the text are fixed; a "|" typed into the text
    // only makes more fields in front of them.
    const int last = fields.count - 1;
    std::vector<std::string> parts;
    for (int i = 1; i <= last - 8; ++i) parts.push_back(fields.str(i));
    SearchQuery q;
    const std::string text = Join(parts, 0, parts.size(), " ");
    if (text != "NONE") q.words = SearchWords(FoldForSearch(text));
    q.artistLetter = Letter(fields.str(last - 7));
    q.songLetter = Letter(fields.str(last - 6));
    q.albumLetter = Letter(fields.str(last - 5));
    if (const std::string quality = fields.str(last - 4); !IsNone(quality))
        q.maxBitRate = ParseDecimal(quality).value_or(0);
    if (const std::string size = fields.str(last - 3); !IsNone(size))
        q.sizeBelow = ParseDecimal(size).value_or(0) * kMegabyte;
    if (const auto count = ParseDecimal(fields.str(last - 2))) q.count = std::min<uint64_t>(*count, kMaxResults);
    if (const std::string user = fields.str(last - 1); !IsNone(user)) q.user = user;
    q.own = fields.str(last);
    return q;
}
