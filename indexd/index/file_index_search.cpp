// How the index answers a search (the rest of FileIndex is in file_index.cpp).
//
// The words are looked up in the terms (term_index.h), each giving the files
// that hold it; the rest of the query is checked on each candidate. Which way
// the answer is found depends on how many files the words have:
//  - a word with few files, or the one user asked for: those are the
//    candidates, ranked;
//  - words with many: their files meet in one bitmap; when that leaves many,
//    the result order is walked from the front, where spread matches come
//    soon, for a bounded number of steps; what it has not found by then (the
//    matches of one artist lie together, maybe far along) comes from walking
//    only the stretches of the order that hold one of them;
//  - common words only (or none): the walk, checking every file: matches
//    come thick.
// The words of many files searched lately have their files at hand as
// bitmaps (hot_words.h). A further word of many files is first checked on
// the files the others give, for a while, before its files are marked. A
// word that holds an underscore spans terms: its pieces are looked up in its
// place, and the whole word is checked on each candidate.

#include <algorithm>

#include "indexd/index/byte_pair_signature.h"
#include "indexd/index/file_index.h"
#include "indexd/index/id_bitmap.h"
#include "indexd/index/search_query.h"
#include "indexd/index/text_words_memo.h"
#include "text/search_fold.h"

namespace {

constexpr uint32_t kNobody = UINT32_MAX;

// The ids of `a` that are also in `b`, both ascending.
std::vector<uint32_t> Intersection(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    const std::vector<uint32_t>& small = a.size() <= b.size() ? a : b;
    const std::vector<uint32_t>& large = a.size() <= b.size() ? b : a;
    std::vector<uint32_t> both;
    if (small.size() * 16 < large.size()) {
        auto from = large.begin();
        for (uint32_t id : small) {
            from = std::lower_bound(from, large.end(), id);
            if (from == large.end()) break;
            if (*from == id) both.push_back(id);
        }
    } else {
        std::set_intersection(small.begin(), small.end(), large.begin(), large.end(), std::back_inserter(both));
    }
    return both;
}

// A check that gives up once `left` files have been checked: then every
// check fails, and spent tells.
template <class Check>
struct Budgeted {
    Check& check;
    size_t left;
    bool spent = false;

    bool operator()(uint32_t id) {
        if (left == 0) return !(spent = true);
        --left;
        return check(id);
    }
    // Takes the cost of other work, as that of `checks` checks; false (and
    // spent) when that leaves nothing.
    bool spend(size_t checks) {
        if (left < checks) return !(spent = true);
        left -= checks;
        return true;
    }
};
template <class Check>
bool Spent(const Check&) {
    return false;
}
template <class Check>
bool Spent(const Budgeted<Check>& budgeted) {
    return budgeted.spent;
}

// The ids set in a bitmap, ascending.
std::vector<uint32_t> IdsOf(const std::vector<uint64_t>& bits) {
    std::vector<uint32_t> ids;
    ForEachBit(bits, [&](uint32_t id) { ids.push_back(id); });
    return ids;
}

}  // namespace

struct FileIndex::Plan {
    const SearchQuery& query;
    uint32_t own = kNobody;                  // the asker's slot, when online
    uint32_t user = kNobody;                 // the one user asked for, if any
    std::vector<std::string_view> words;     // folded, each once
    std::vector<std::string_view> lookups;   // what the terms are asked for: the words, or their pieces
    std::vector<std::string_view> spanning;  // the words that hold a break, checked on every candidate

    bool isWord(std::string_view word) const { return std::find(words.begin(), words.end(), word) != words.end(); }
};

// Checks a query's conditions and some of its words on a file. Many files share each
// artist, song and album: which of the words a text of several files holds
// is found once a check and remembered (text_words_memo.h). A kept name is folded only when
// its byte pairs may hold a word that the texts do not; a name of a form
// (file_name.h), mostly never.
class FileIndex::Checker {
public:
    Checker(const FileIndex& index, const Plan& plan, const std::vector<std::string_view>& words)
        : index_(index), plan_(plan), words_(words), all_(static_cast<uint8_t>((1u << words.size()) - 1)) {
        static_assert(SearchQuery::kMaxWords <= 8, "a word is a bit of a byte");
        for (std::string_view word : words) wordPairs_.push_back(BytePairSignature(word));
    }

    bool operator()(uint32_t id) { return owned(index_.files_[id]) && rest(id); }

private:
    // Whether the file may be listed to this asker at all.
    bool owned(const File& f) const {
        return f.owner != kGone && f.owner != plan_.own && (plan_.user == kNobody || f.owner == plan_.user);
    }

    bool rest(uint32_t id) {
        const File& f = index_.files_[id];
        const SearchQuery& q = plan_.query;
        const InternedStrings& texts = index_.texts_;
        if (q.artistLetter && texts.firstChar(f.artist) != q.artistLetter) return false;
        if (q.songLetter && texts.firstChar(f.song) != q.songLetter) return false;
        if (q.albumLetter && texts.firstChar(f.album) != q.albumLetter) return false;
        const InternedStrings& values = index_.values_;
        if (q.maxBitRate) {
            const uint64_t rate = values.number(index_.valueSets_[index_.fileValues_[id].set].quality);
            if (rate == InternedStrings::kNoNumber || rate > *q.maxBitRate) return false;
        }
        if (q.sizeBelow) {
            const uint64_t size = values.number(index_.fileValues_[id].size);
            if (size == InternedStrings::kNoNumber || size >= *q.sizeBelow) return false;
        }
        if (words_.empty()) return true;
        const uint8_t held = wordsIn(f.artist) | wordsIn(f.song) | wordsIn(f.album);
        if (held == all_) return true;
        return IsFormed(f) ? formedNameHolds(f, held) : keptNameHolds(f, held);
    }

    // Whether the name holds the words that the texts do not.
    bool formedNameHolds(const File& f, uint8_t held) {
        const DerivedNameForm& form = FormOf(f);
        bool folded = false;
        for (size_t i = 0; i < words_.size(); ++i) {
            if (held >> i & 1) continue;
            if (const std::optional<bool> holds = HoldsBeyondTexts(words_[i], form)) {
                if (!*holds) return false;
                continue;
            }
            if (!folded) FoldForSearchInto(index_.name(f).str(), foldedName_), folded = true;
            if (foldedName_.find(words_[i]) == std::string::npos) return false;
        }
        return true;
    }
    bool keptNameHolds(const File& f, uint8_t held) {
        const KeptName name = index_.kept(f);
        for (size_t i = 0; i < words_.size(); ++i)
            if (!(held >> i & 1) && (name.pairs & wordPairs_[i]) != wordPairs_[i]) return false;
        FoldForSearchInto(name.name, foldedName_);
        for (size_t i = 0; i < words_.size(); ++i)
            if (!(held >> i & 1) && foldedName_.find(words_[i]) == std::string::npos) return false;
        return true;
    }

private:
    uint8_t wordsIn(uint32_t text) {
        uint8_t held = 0;
        if (memo_.find(text, held)) return held;
        // The text is folded only when its byte pairs may hold a word.
        const uint64_t pairs = index_.texts_.pairs(text);
        std::string_view folded;
        bool isFolded = false;
        for (size_t i = 0; i < words_.size(); ++i) {
            if ((pairs & wordPairs_[i]) != wordPairs_[i]) continue;
            if (!isFolded) folded = index_.texts_.folded(text, foldedText_), isFolded = true;
            if (folded.find(words_[i]) != std::string::npos) held |= static_cast<uint8_t>(1u << i);
        }
        if (index_.texts_[text].refs > 1) memo_.note(text, held);
        return held;
    }

    const FileIndex& index_;
    const Plan& plan_;
    const std::vector<std::string_view>& words_;
    std::vector<uint64_t> wordPairs_;
    const uint8_t all_;
    TextWordsMemo memo_;
    std::string foldedName_;
    std::string foldedText_;
};

std::vector<uint32_t> FileIndex::filesWith(const std::vector<uint32_t>& terms) const {
    std::vector<uint32_t> ids;
    if (terms.size() == 1) {
        terms_.files(terms[0]).appendTo(ids);
        return ids;
    }
    if (terms_.estimate(terms) < 4096) {
        for (uint32_t t : terms) terms_.files(t).appendTo(ids);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    }
    // Many: a bitmap over all ids merges the lists without sorting them.
    return IdsOf(bitmapOf(terms));
}

std::vector<uint64_t> FileIndex::bitmapOf(const std::vector<uint32_t>& terms) const {
    std::vector<uint64_t> bits((files_.size() + 63) / 64);
    terms_.markFiles(terms, bits);
    return bits;
}

std::vector<SearchHit> FileIndex::search(const SearchQuery& query) const {
    std::vector<SearchHit> hits;
    if (query.count == 0 || live_ == 0) return hits;
    Plan plan{query, kNobody, kNobody, {}, {}, {}};
    if (auto own = users_.find(query.own); own != users_.end()) plan.own = own->second;
    if (!query.user.empty()) {
        auto user = users_.find(query.user);
        if (user == users_.end()) return hits;
        plan.user = user->second;
    }
    for (const std::string& word : query.words)
        if (!plan.isWord(word)) plan.words.push_back(word);
    for (std::string_view word : plan.words) {
        if (TermIndex::HoldsBreak(word)) plan.spanning.push_back(word);
        for (std::string_view piece : TermIndex::Pieces(word))
            if (std::find(plan.lookups.begin(), plan.lookups.end(), piece) == plan.lookups.end())
                plan.lookups.push_back(piece);
    }
    const size_t wanted = query.count;

    // What was found, in result order, once an answer is complete.
    std::vector<uint32_t> found;
    auto answer = [&] {
        // The files' values are far apart: asked for all at once, and their
        // sets a few files ahead.
        constexpr size_t kAhead = 4;
        for (uint32_t id : found) __builtin_prefetch(&fileValues_[id]);
        for (size_t i = 0; i < found.size(); ++i) {
            if (i + kAhead < found.size()) valueSets_.prefetch(fileValues_[found[i + kAhead]].set);
            hits.push_back({&shelves_[files_[found[i]].owner]->user, materialize(found[i])});
        }
        return hits;
    };
    // Walks the result order from the front checking each file (with bits:
    // each file set in them), for at most `steps` files; true when that
    // answered the search (enough found, or the end reached).
    auto walk = [&](auto& check, const std::vector<uint64_t>* bits, size_t steps) {
        found.clear();
        bool ended = true;
        size_t walked = 0;
        order_.walk([&](uint32_t id) {
            if (++walked > steps) return ended = false;
            if (bits && !HasBit(*bits, id)) return true;
            if (check(id)) found.push_back(id);
            return found.size() < wanted && !Spent(check);
        });
        return !Spent(check) && (ended || found.size() >= wanted);
    };
    // The candidates that pass the check (made in the order of their ids,
    // which is the order of the records in memory), the first ones in result
    // order: mostly ranked by their keys in the order, kept beside each.
    auto rank = [&](Checker& check, const std::vector<uint32_t>& ids) {
        struct Ranked {
            OrderKey key;
            uint32_t id;
        };
        std::vector<Ranked> ranked;
        // The records are far apart: ask for them some way ahead.
        constexpr size_t kAhead = 16;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i + kAhead < ids.size()) __builtin_prefetch(&files_[ids[i + kAhead]]);
            // (A kept name once its record is at hand.)
            if (i + kAhead / 2 < ids.size())
                if (const File& f = files_[ids[i + kAhead / 2]]; f.owner != kGone && !IsFormed(f))
                    __builtin_prefetch(shelves_[f.owner]->names.data() + f.name);
            if (check(ids[i])) ranked.push_back({OrderKeyOf{this}(ids[i]), ids[i]});
        }
        // As `before`, from the keys where they tell.
        const auto earlier = [this](const Ranked& a, const Ranked& b) {
            const int told = KeyOrder(a.key, b.key);
            return told != 0 ? told < 0 : before(a.id, b.id);
        };
        const auto keep = ranked.begin() + static_cast<std::ptrdiff_t>(std::min(ranked.size(), wanted));
        if (keep != ranked.begin()) std::nth_element(ranked.begin(), keep - 1, ranked.end(), earlier);
        std::sort(ranked.begin(), keep, earlier);
        found.clear();
        for (auto r = ranked.begin(); r != keep; ++r) found.push_back(r->id);
        return answer();
    };
    // How common each word looks (by its rarest trigram), rarest-looking first.
    std::vector<std::pair<size_t, std::string_view>> byGrams;
    for (std::string_view word : plan.lookups) byGrams.emplace_back(terms_.rarestGramTerms(word), word);
    std::sort(byGrams.begin(), byGrams.end());
    // Common words only: fifty matches are likely near the front of the
    // order, found sooner than the words' files.
    bool probed = false;
    auto probe = [&] {
        probed = true;
        Checker check(*this, plan, plan.words);
        return walk(check, nullptr, tuning_.probeSteps);
    };
    if (!byGrams.empty() && plan.user == kNobody && byGrams.front().first >= tuning_.commonGrams && probe())
        return answer();

    // The words whose files the terms give, cheapest first; the others are
    // checked on each file. A word searched lately that many files hold has
    // its files at hand. A further word of many files is first checked on
    // the files the others give (deferred): marking all of its files would
    // cost more, unless its matches among them are rare.
    struct Looked {
        std::string_view word;
        std::vector<uint32_t> terms;
        size_t cost;
        const HotWords::Word* hot;
    };
    std::vector<Looked> looked;
    std::vector<std::string_view> unlooked;
    std::vector<Looked> deferred;
    const auto fileIds = static_cast<uint32_t>(files_.size());
    // A word left to be checked on each file (a piece needs no check of its
    // own: its word has one).
    auto leaveToCheck = [&](std::string_view word) {
        if (plan.isWord(word)) unlooked.push_back(word);
    };
    // Whether a word's files are too many to meet the others' in a bitmap:
    // a good share of all files, or far more than the first word's.
    auto tooCommon = [&](const Looked& l, size_t firstCost) {
        return !l.hot && (l.cost > live_ / 4 || l.cost > firstCost * 256);
    };
    // The share of all files that would hold every one of the words, were
    // their files spread evenly.
    auto evenShare = [&](const std::vector<Looked>& words) {
        double share = 1;
        for (const Looked& l : words) share *= std::min(1.0, double(l.cost) / double(live_));
        return share;
    };
    // Finds the word's terms (or leaves it to be checked, when common);
    // false when no file has it.
    auto termsOf = [&](std::string_view word, std::vector<Looked>& into) {
        Looked l{word, {}, 0, nullptr};
        if (!terms_.termsContaining(word, l.terms, tuning_.mostTermsToCheck)) {
            leaveToCheck(word);
            return true;
        }
        if (l.terms.empty()) return false;
        l.cost = terms_.estimate(l.terms);
        into.push_back(std::move(l));
        return true;
    };
    for (const auto& [grams, word] : byGrams) {
        if (const HotWords::Word* hot = hot_.find(word, terms_, fileIds))
            looked.push_back({word, {}, hot->files, hot});
        else if (!termsOf(word, looked))
            return hits;
    }
    std::sort(looked.begin(), looked.end(), [](const Looked& a, const Looked& b) { return a.cost < b.cost; });
    // Words of many files each, by their lists: were they spread evenly,
    // fifty matches would come within a quarter of the probe, sooner than
    // the files are marked (unless every word's are at hand).
    if (!probed && plan.user == kNobody && !looked.empty()) {
        const bool toMark = std::any_of(looked.begin(), looked.end(), [](const Looked& l) { return !l.hot; });
        if (toMark && double(wanted) < evenShare(looked) * double(tuning_.probeSteps / 4) && probe()) return answer();
    }
    // A further word that would not meet the others in a bitmap anyway (see
    // join) is checked at once; one of many files, first checked.
    if (!looked.empty()) {
        const size_t firstCost = looked.front().cost;
        auto later = std::stable_partition(looked.begin() + 1, looked.end(), [&](const Looked& l) {
            if (tooCommon(l, firstCost)) {
                leaveToCheck(l.word);
                return false;
            }
            if (l.hot || l.cost <= tuning_.deferFiles) return true;
            deferred.push_back(l);
            return false;
        });
        looked.erase(later, looked.end());
    }
    // The words checked on each file: those not looked up, deferred ones
    // too, and those that span terms.
    auto withSpanning = [&](std::vector<std::string_view> words) {
        words.insert(words.end(), plan.spanning.begin(), plan.spanning.end());
        return words;
    };
    auto toCheck = [&] {
        std::vector<std::string_view> words = unlooked;
        for (const Looked& d : deferred)
            if (plan.isWord(d.word)) words.push_back(d.word);
        return withSpanning(std::move(words));
    };

    // One user's files, when that user is asked for and has fewer than any word.
    if (plan.user != kNobody && (looked.empty() || shelves_[plan.user]->files.size() <= looked.front().cost)) {
        Checker check(*this, plan, plan.words);
        return rank(check, shelves_[plan.user]->files);
    }
    // A word with few files: they are all the candidates there are.
    if (!looked.empty() && looked.front().cost <= tuning_.fewFiles) {
        const Looked& first = looked.front();
        std::vector<uint32_t> candidates = first.hot ? IdsOf(first.hot->bits) : filesWith(first.terms);
        for (size_t i = 1; i < looked.size(); ++i) {
            if (const HotWords::Word* hot = looked[i].hot) {
                std::erase_if(candidates, [hot](uint32_t id) { return !HasBit(hot->bits, id); });
            } else if (looked[i].cost > candidates.size() * 64) {
                leaveToCheck(looked[i].word);
            } else {
                candidates = Intersection(candidates, filesWith(looked[i].terms));
            }
        }
        const std::vector<std::string_view> words = toCheck();
        Checker check(*this, plan, words);
        return rank(check, candidates);
    }
    // Words with many files: their files together in one bitmap. A word in a
    // good share of all files is checked on the files that pass it instead,
    // as is a further word whose bits would cost more than checking it
    // (unless its bits are at hand). Words of many files are kept hot, once
    // their bits are no longer needed here.
    std::vector<uint64_t> bits;
    size_t firstCost = 0;
    auto join = [&](std::vector<Looked>& words) {
        std::vector<std::pair<const Looked*, std::vector<uint64_t>>> toKeep;
        for (const Looked& l : words) {
            if (tooCommon(l, bits.empty() ? SIZE_MAX / 256 : firstCost)) {  // (none yet: only the share counts)
                leaveToCheck(l.word);
                continue;
            }
            std::vector<uint64_t> built;
            if (!l.hot) built = bitmapOf(l.terms);
            const std::vector<uint64_t>& mine = l.hot ? l.hot->bits : built;
            // (A letter with its underscore is not: the text of a new term
            // would not show that it belongs.)
            const bool kept = !l.hot && l.cost >= tuning_.hotFiles && !TermIndex::HoldsBreak(l.word);
            if (bits.empty()) {
                firstCost = l.cost;
                if (l.hot || kept)
                    bits = mine;
                else
                    bits.swap(built);
            } else {
                for (size_t w = 0; w < bits.size(); ++w) bits[w] &= mine[w];
            }
            if (kept) toKeep.emplace_back(&l, std::move(built));
        }
        for (auto& [l, built] : toKeep) hot_.keep(l->word, l->terms, std::move(built), terms_, fileIds);
    };
    join(looked);
    if (bits.empty()) {  // common words only (or none): matches come thick
        Checker check(*this, plan, plan.words);
        walk(check, nullptr, SIZE_MAX);
        return answer();
    }
    // The candidates in result order, checked with the words given (at most
    // `budget` of them); true when that answered the search.
    bool orderingCounts = false;  // against the budget (see below)
    auto inOrder = [&](const std::vector<std::string_view>& words, size_t budget) {
        Checker checker(*this, plan, words);
        Budgeted<Checker> check{checker, budget};
        const size_t inBits = CountBits(bits);
        // Spread matches come soon along the order; matches close together
        // (one artist's) may lie far along it, in stretches the candidates'
        // chunks show. Finding those chunks reads an entry per candidate, so
        // the walk may go on for half as many steps as there are candidates,
        // and for no more than twice as many (a step costs less than an entry).
        if (inBits > tuning_.fewToWalk &&
            walk(check, &bits, std::min(std::max(8 * wanted * live_ / inBits, inBits / 2), 2 * inBits)))
            return true;
        // Putting the candidates in order costs about a check for every twenty.
        if (check.spent || (orderingCounts && !check.spend(inBits / 20))) return false;
        found.clear();
        order_.walkAmong(bits, tuning_.chunksToWalk, [&](uint32_t id) {
            if (check(id)) found.push_back(id);
            return found.size() < wanted && !check.spent;
        });
        return !check.spent;
    };
    // Checking a deferred word may cost about as much as marking its files
    // would: then they are marked after all. Putting the candidates in order
    // counts too when the deferred words' files would likely leave few of
    // them (under an eighth, were they spread evenly): those few are cheaper
    // to order.
    size_t budget = SIZE_MAX;
    if (!deferred.empty()) {
        budget = 0;
        for (const Looked& d : deferred) budget += d.cost / tuning_.postingsPerCheck;
        orderingCounts = evenShare(deferred) < 0.125;
    }
    if (inOrder(toCheck(), budget)) return answer();
    join(deferred);
    inOrder(withSpanning(unlooked), SIZE_MAX);
    return answer();
}
