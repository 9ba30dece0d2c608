#include "indexd/index/term_index.h"

#include <algorithm>
#include <cstring>

#include "indexd/index/side_by_side.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

uint64_t HashOfTerm(std::string_view text) {
    return HashBytes(text);
}

// Whether the text holds the word (of two bytes or more). The texts of the
// terms a word's trigrams give mostly do: checking tens of thousands of them
// is a search for the word's first two bytes, sixteen places at a time.
bool Holds(std::string_view text, std::string_view word) {
    const size_t n = text.size(), m = word.size();
    if (m > n) return false;
    if (m < 2) return m == 0 || text.find(word[0]) != std::string_view::npos;
    const char* p = text.data();
    const size_t last = n - m;  // the last place the word may start
    auto at = [&](size_t j) { return p[j] == word[0] && std::memcmp(p + j + 1, word.data() + 1, m - 1) == 0; };
    size_t i = 0;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(word[0]), second = _mm_set1_epi8(word[1]);
    for (; i + 17 <= n && i <= last; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        auto starts = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
        for (; starts; starts &= starts - 1) {
            const size_t j = i + static_cast<size_t>(__builtin_ctz(starts));
            if (j <= last && std::memcmp(p + j + 2, word.data() + 2, m - 2) == 0) return true;
        }
    }
#endif
    for (; i <= last; ++i)
        if (at(i)) return true;
    return false;
}

// Many lists of terms are read one after another, each far from the last:
// the next ones are asked of the cache some way ahead.
constexpr size_t kAhead = 16;

}  // namespace

uint32_t TermIndex::Trigram(const char* p) {
    return uint32_t(static_cast<unsigned char>(p[0])) << 16 | uint32_t(static_cast<unsigned char>(p[1])) << 8 |
           uint32_t(static_cast<unsigned char>(p[2]));
}

std::vector<std::string_view> TermIndex::Pieces(std::string_view word) {
    if (!HoldsBreak(word)) return {word};
    std::vector<std::string_view> pieces;
    for (size_t i = 0; i < word.size();) {
        const size_t start = i;
        while (i < word.size() && !IsBreak(word[i])) ++i;
        if (i - start >= 2)
            pieces.push_back(word.substr(start, i - start));
        else if (i - start == 1)  // with the underscore after it, or else the one before
            pieces.push_back(i < word.size() ? word.substr(start, 2) : word.substr(start - 1, 2));
        ++i;
    }
    // The longest first (they are likely the rarest), each once, a few.
    std::stable_sort(pieces.begin(), pieces.end(), [](auto a, auto b) { return a.size() > b.size(); });
    std::vector<std::string_view> distinct;
    for (std::string_view p : pieces)
        if (distinct.size() < kMostPieces && std::find(distinct.begin(), distinct.end(), p) == distinct.end())
            distinct.push_back(p);
    return distinct;
}

uint32_t TermIndex::termId(std::string_view text, uint64_t hash) {
    uint32_t id = byText_.find(hash, [&](uint32_t t) { return this->text(t) == text; });
    if (id != IdHashSet::kNone) return id;
    id = static_cast<uint32_t>(files_.size());
    files_.emplace_back();
    texts_ += text;
    textAt_.push_back(static_cast<uint32_t>(texts_.size()));
    edges_.push_back(0);
    byText_.insert(hash, id);
    indexTrigrams(id);
    return id;
}

uint32_t TermIndex::Byte(char c) {
    return 2u << 24 | uint32_t(static_cast<unsigned char>(c));
}

uint32_t TermIndex::Bigram(const char* p) {
    return 1u << 24 | uint32_t(static_cast<unsigned char>(p[0])) << 8 | uint32_t(static_cast<unsigned char>(p[1]));
}

void TermIndex::indexTrigrams(uint32_t term) {
    const std::string_view text = this->text(term);
    thread_local std::vector<uint32_t> grams;
    grams.clear();
    for (size_t i = 0; i + 3 <= text.size(); ++i) grams.push_back(Trigram(text.data() + i));
    for (size_t i = 0; i + 2 <= text.size(); ++i) grams.push_back(Bigram(text.data() + i));
    for (char c : text) grams.push_back(Byte(c));
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    for (uint32_t g : grams) trigrams_[g].append(term);
}

void TermIndex::noteEdges(uint32_t term, uint8_t edges) {
    const uint8_t added = edges & ~edges_[term];
    if (!added) return;
    edges_[term] |= added;
    // A word such as "x_" is found through the terms that end in "x" with an
    // underscore after them somewhere (the list stays in the order of ids).
    const std::string_view text = this->text(term);
    auto note = [&](const char(&pair)[2]) { trigrams_[Bigram(pair)].insert(term); };
    if (added & kUnderscoreBefore) note({'_', text.front()});
    if (added & kUnderscoreAfter) note({text.back(), '_'});
}

namespace {

// Where the first break from `from` on is (the text's end if none): sixteen
// bytes at a time where sixteen are left.
size_t NextBreak(std::string_view text, size_t from) {
    size_t i = from;
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), underscore = _mm_set1_epi8('_');
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i breaks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab)),
                                            _mm_cmpeq_epi8(bytes, underscore));
        if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(breaks)))
            return i + static_cast<size_t>(__builtin_ctz(found));
    }
#endif
    while (i < text.size() && !TermIndex::IsBreak(text[i])) ++i;
    return i;
}

}  // namespace

template <class Each>
void TermIndex::EachTerm(std::string_view text, Each&& each) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBreak(text[i])) ++i;
        const size_t start = i;
        i = NextBreak(text, i);
        if (i == start) continue;
        const auto edges = static_cast<uint8_t>((start > 0 && text[start - 1] == '_' ? kUnderscoreBefore : 0) |
                                                (i < text.size() && text[i] == '_' ? kUnderscoreAfter : 0));
        each(text.substr(start, i - start), edges);
    }
}

void TermIndex::termsOf(std::string_view folded, std::vector<uint32_t>& terms) {
    EachTerm(folded, [&](std::string_view term, uint8_t edges) {
        const uint32_t t = termId(term, HashOfTerm(term));
        if (edges) noteEdges(t, edges);
        terms.push_back(t);
    });
}

void TermIndex::add(const std::vector<FileTerms>& files, const std::vector<uint32_t>& known) {
    // The texts still to split are split and their terms hashed first; then
    // each is looked up while those some way behind it are asked of the
    // cache in steps (the hash slot, then the term's text), so that the
    // misses of many terms overlap.
    struct Occurrence {
        std::string_view text;
        uint64_t hash;
        uint8_t edges;  // underscores beside it
    };
    thread_local std::vector<Occurrence> found;
    thread_local std::vector<uint32_t> foundEnds;  // of each file's, in found
    found.clear();
    foundEnds.clear();
    for (const FileTerms& f : files) {
        EachTerm(f.unsplit, [&](std::string_view term, uint8_t edges) {
            found.push_back({term, HashOfTerm(term), edges});
        });
        foundEnds.push_back(static_cast<uint32_t>(found.size()));
    }
    constexpr size_t kStep = 16;
    thread_local std::vector<uint32_t> foundTerms;
    foundTerms.resize(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        if (i + 2 * kStep < found.size()) byText_.prefetch(found[i + 2 * kStep].hash);
        if (i + kStep < found.size())
            if (const uint32_t t = byText_.likely(found[i + kStep].hash); t != IdHashSet::kNone) {
                __builtin_prefetch(&textAt_[t]);
                __builtin_prefetch(texts_.data() + textAt_[t]);
            }
        const Occurrence& o = found[i];
        foundTerms[i] = termId(o.text, o.hash);
        if (o.edges) noteEdges(foundTerms[i], o.edges);
    }
    // Then every file's terms, known and found, are appended to, the lists
    // again asked for ahead: first where each list is, then its first word
    // (a packed list or a bitmap finds its end from it), then its end.
    struct Posting {
        uint32_t term, file;
    };
    thread_local std::vector<Posting> postings;
    postings.clear();
    for (size_t f = 0; f < files.size(); ++f) {
        for (uint32_t k = files[f].knownFrom; k < files[f].knownTo; ++k) postings.push_back({known[k], files[f].file});
        for (uint32_t k = f ? foundEnds[f - 1] : 0; k < foundEnds[f]; ++k)
            postings.push_back({foundTerms[k], files[f].file});
    }
    const size_t n = postings.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 3 * kStep < n) __builtin_prefetch(&files_[postings[i + 3 * kStep].term]);
        if (i + 2 * kStep < n) __builtin_prefetch(files_[postings[i + 2 * kStep].term].head());
        if (i + kStep < n) __builtin_prefetch(files_[postings[i + kStep].term].tail());
        const Posting& p = postings[i];
        FileList& list = files_[p.term];
        // A term twice in one file is listed once: the file's ids arrive together.
        if (list.empty() || list.last() != p.file) {
            list.append(p.file);
            ++postings_;
        }
    }
}

bool TermIndex::gramLists(std::string_view word, std::vector<const GramTerms*>& lists) const {
    lists.clear();
    const size_t gram = std::min<size_t>(word.size(), 3);
    for (size_t i = 0; i + gram <= word.size(); ++i) {
        auto it = trigrams_.find(gram == 1   ? Byte(word[0])
                                 : gram == 2 ? Bigram(word.data())
                                             : Trigram(word.data() + i));
        if (it == trigrams_.end()) return false;
        lists.push_back(&it->second);
    }
    std::sort(lists.begin(), lists.end(), [](auto* a, auto* b) { return a->size() < b->size(); });
    return true;
}

bool TermIndex::termsContaining(std::string_view word, std::vector<uint32_t>& terms, size_t mostTerms) const {
    terms.clear();
    if (word.empty()) return false;
    std::vector<const GramTerms*> lists;
    if (!gramLists(word, lists)) return true;  // no term has it
    // A term containing a word of one or two bytes is a term with that byte or bigram.
    if (word.size() <= 2) {
        if (lists.front()->size() / 4 > mostTerms) return false;
        lists.front()->copyTo(terms);
        return true;
    }
    // A longer one has every trigram of the word: the lists of those
    // (ascending term ids) are intersected, rarest first, until few terms
    // are left to check. A word made only of the commonest trigrams is
    // common itself: its terms would cost more than any file list they give.
    if (lists.front()->size() > mostTerms) return false;
    // Once a list leaves most of the candidates, the others would too: then
    // checking the texts costs less than more lists.
    std::vector<uint32_t> candidates;
    lists.front()->copyTo(candidates);
    for (size_t i = 1; i < lists.size() && candidates.size() > 32; ++i) {
        const size_t before = candidates.size();
        lists[i]->keepHeld(candidates);
        if (candidates.size() * 2 >= before) break;
    }
    // A word of three bytes is its one trigram.
    if (word.size() == 3) {
        terms.swap(candidates);
        return true;
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i + 2 * kAhead < candidates.size()) __builtin_prefetch(&textAt_[candidates[i + 2 * kAhead]]);
        if (i + kAhead < candidates.size()) __builtin_prefetch(texts_.data() + textAt_[candidates[i + kAhead]]);
        if (Holds(text(candidates[i]), word)) terms.push_back(candidates[i]);
    }
    return true;
}

bool TermIndex::holds(uint32_t term, std::string_view word) const {
    return Holds(text(term), word);
}

size_t TermIndex::rarestGramTerms(std::string_view word) const {
    if (word.empty()) return SIZE_MAX;
    std::vector<const GramTerms*> lists;
    return gramLists(word, lists) ? lists.front()->size() : 0;
}

size_t TermIndex::estimate(const std::vector<uint32_t>& terms) const {
    size_t n = 0;
    for (size_t i = 0; i < terms.size(); ++i) {
        if (i + kAhead < terms.size()) __builtin_prefetch(&files_[terms[i + kAhead]]);
        n += files_[terms[i]].size();
    }
    return n;
}

void TermIndex::markFiles(const std::vector<uint32_t>& terms, std::vector<uint64_t>& bits) const {
    for (size_t i = 0; i < terms.size(); ++i) {
        if (i + kAhead < terms.size()) __builtin_prefetch(&files_[terms[i + kAhead]]);
        if (i + kAhead / 2 < terms.size()) __builtin_prefetch(files_[terms[i + kAhead / 2]].data());
        files_[terms[i]].markInto(bits);
    }
}

bool TermIndex::compact(const std::vector<uint32_t>& newId) {
    // Each list on its own: the lists are shared out among a few threads.
    SideBySide(
        files_.size(), [&](size_t t) { return files_[t].size(); },
        [&](size_t from, size_t to) {
            for (size_t t = from; t < to; ++t) files_[t].renumber(newId);
        });
    postings_ = 0;
    size_t empty = 0;
    for (const FileList& files : files_) {
        postings_ += files.size();
        empty += files.empty();
    }
    // A term left without files keeps its place (its text may well come
    // again) until such terms are half of all; then the vocabulary is made
    // anew without them.
    if (empty * 2 < files_.size()) return false;
    std::string keptTexts;
    decltype(textAt_) keptAt{0};
    decltype(files_) keptFiles;
    std::vector<uint8_t> keptEdges;
    for (uint32_t t = 0; t < files_.size(); ++t) {
        if (files_[t].empty()) continue;
        keptFiles.push_back(std::move(files_[t]));
        keptEdges.push_back(edges_[t]);
        keptTexts += text(t);
        keptAt.push_back(static_cast<uint32_t>(keptTexts.size()));
    }
    files_ = std::move(keptFiles);
    texts_ = std::move(keptTexts);
    textAt_ = std::move(keptAt);
    edges_.assign(files_.size(), 0);
    byText_.clear();
    trigrams_.clear();
    for (uint32_t t = 0; t < files_.size(); ++t) {
        byText_.insert(HashOfTerm(text(t)), t);
        indexTrigrams(t);
        noteEdges(t, keptEdges[t]);
    }
    return true;
}
