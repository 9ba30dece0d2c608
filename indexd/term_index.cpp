#include "indexd/term_index.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kMostTermsToCheck = 50000;

bool IsTermBreak(char c) {
    return c == ' ' || c == '\t';
}

uint64_t HashOfTerm(std::string_view text) {
    return HashBytes(text);
}

}  // namespace

uint32_t TermIndex::Trigram(const char* p) {
    return uint32_t(static_cast<unsigned char>(p[0])) << 16 | uint32_t(static_cast<unsigned char>(p[1])) << 8 |
           uint32_t(static_cast<unsigned char>(p[2]));
}

uint32_t TermIndex::termId(std::string_view text, uint64_t hash) {
    uint32_t id = byText_.find(hash, [&](uint32_t t) { return terms_[t].text == text; });
    if (id != IdHashSet::kNone) return id;
    id = static_cast<uint32_t>(terms_.size());
    terms_.push_back({std::string(text), {}});
    byText_.insert(hash, id, [&](uint32_t t) { return HashOfTerm(terms_[t].text); });
    indexTrigrams(id);
    return id;
}

uint32_t TermIndex::Bigram(const char* p) {
    return 1u << 24 | uint32_t(static_cast<unsigned char>(p[0])) << 8 | uint32_t(static_cast<unsigned char>(p[1]));
}

void TermIndex::indexTrigrams(uint32_t term) {
    const std::string& text = terms_[term].text;
    std::vector<uint32_t> grams;
    for (size_t i = 0; i + 3 <= text.size(); ++i) grams.push_back(Trigram(text.data() + i));
    for (size_t i = 0; i + 2 <= text.size(); ++i) grams.push_back(Bigram(text.data() + i));
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    for (uint32_t g : grams) trigrams_[g].push_back(term);
}

void TermIndex::add(uint32_t file, const std::vector<std::string_view>& foldedTexts) {
    // The file's terms are looked up together: their hash slots, then their
    // entries and the ends of their lists, are asked of the cache first, so
    // that the misses overlap.
    struct Found {
        std::string_view text;
        uint64_t hash;
    };
    thread_local std::vector<Found> found;
    found.clear();
    for (std::string_view text : foldedTexts) {
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && IsTermBreak(text[i])) ++i;
            const size_t start = i;
            while (i < text.size() && !IsTermBreak(text[i])) ++i;
            if (i == start) continue;
            found.push_back({text.substr(start, i - start), HashOfTerm(text.substr(start, i - start))});
            byText_.prefetch(found.back().hash);
        }
    }
    for (const Found& f : found)
        if (const uint32_t t = byText_.likely(f.hash); t != IdHashSet::kNone) __builtin_prefetch(&terms_[t]);
    for (const Found& f : found)
        if (const uint32_t t = byText_.likely(f.hash); t != IdHashSet::kNone)
            __builtin_prefetch(terms_[t].files.data() + terms_[t].files.size());
    for (const Found& f : found) {
        std::vector<uint32_t>& files = terms_[termId(f.text, f.hash)].files;
        // A term twice in one file is listed once: the file's ids arrive together.
        if (files.empty() || files.back() != file) {
            files.push_back(file);
            ++postings_;
        }
    }
}

bool TermIndex::termsContaining(std::string_view word, std::vector<uint32_t>& terms) const {
    terms.clear();
    if (word.size() < 2) return false;
    // A term containing the word has every trigram of it (a word of two
    // bytes: its bigram): the lists of those (ascending term ids) are
    // intersected, rarest first, until few terms are left to check.
    std::vector<const std::vector<uint32_t>*> lists;
    const size_t gram = word.size() == 2 ? 2 : 3;
    for (size_t i = 0; i + gram <= word.size(); ++i) {
        auto it = trigrams_.find(gram == 2 ? Bigram(word.data()) : Trigram(word.data() + i));
        if (it == trigrams_.end()) return true;  // no term has it
        lists.push_back(&it->second);
    }
    std::sort(lists.begin(), lists.end(), [](auto* a, auto* b) { return a->size() < b->size(); });
    // A word made only of the commonest trigrams is common itself: its terms
    // would cost more than any file list they give.
    if (lists.front()->size() > kMostTermsToCheck) return false;
    std::vector<uint32_t> candidates = *lists.front();
    for (size_t i = 1; i < lists.size() && candidates.size() > 32; ++i) {
        const std::vector<uint32_t>& next = *lists[i];
        std::vector<uint32_t> both;
        auto from = next.begin();
        for (uint32_t t : candidates) {
            from = std::lower_bound(from, next.end(), t);
            if (from == next.end()) break;
            if (*from == t) both.push_back(t);
        }
        candidates.swap(both);
    }
    for (uint32_t t : candidates)
        if (terms_[t].text.find(word) != std::string::npos) terms.push_back(t);
    return true;
}

size_t TermIndex::estimate(const std::vector<uint32_t>& terms) const {
    size_t n = 0;
    for (uint32_t t : terms) n += terms_[t].files.size();
    return n;
}

void TermIndex::compact(const std::vector<uint32_t>& newId) {
    std::vector<Term> kept;
    postings_ = 0;
    for (Term& term : terms_) {
        size_t out = 0;
        for (uint32_t f : term.files)
            if (f < newId.size() && newId[f] != UINT32_MAX) term.files[out++] = newId[f];
        if (out == 0) continue;
        term.files.resize(out);
        term.files.shrink_to_fit();
        postings_ += out;
        kept.push_back(std::move(term));
    }
    terms_ = std::move(kept);
    byText_.clear();
    trigrams_.clear();
    for (uint32_t t = 0; t < terms_.size(); ++t) {
        byText_.insert(HashOfTerm(terms_[t].text), t, [&](uint32_t o) { return HashOfTerm(terms_[o].text); });
        indexTrigrams(t);
    }
}
