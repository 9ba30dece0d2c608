#include "indexd/index/hot_words.h"

#include <algorithm>

#include "indexd/index/id_bitmap.h"
#include "indexd/index/term_index.h"

const HotWords::Word* HotWords::find(std::string_view word, const TermIndex& terms, uint32_t fileIds) {
    for (Word& w : words_)
        if (w.text == word) {
            w.used = ++clock_;
            bringUpToDate(w, terms, fileIds);
            return &w;
        }
    return nullptr;
}

void HotWords::keep(std::string_view word, const std::vector<uint32_t>& wordTerms, std::vector<uint64_t> bits,
                    const TermIndex& terms, uint32_t fileIds) {
    if (slots_ == 0) return;
    Word& w = words_.size() < slots_ ? words_.emplace_back()
                                     : *std::min_element(words_.begin(), words_.end(),
                                                         [](const Word& a, const Word& b) { return a.used < b.used; });
    w.text = word;
    w.terms = wordTerms;
    w.bits = std::move(bits);
    w.bits.resize((size_t{fileIds} + 63) / 64);
    w.files = CountBits(w.bits);
    w.termsUpTo = static_cast<uint32_t>(terms.termCount());
    w.filesUpTo = fileIds;
    w.used = ++clock_;
}

void HotWords::bringUpToDate(Word& w, const TermIndex& terms, uint32_t fileIds) const {
    const auto termIds = static_cast<uint32_t>(terms.termCount());
    if (w.filesUpTo == fileIds && w.termsUpTo == termIds) return;
    w.bits.resize((size_t{fileIds} + 63) / 64);
    auto set = [&w](uint32_t id) { w.files += SetBit(w.bits, id); };
    // The lists lie far apart: the next ones are asked of the cache ahead.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < w.terms.size(); ++i) {
        if (i + kAhead < w.terms.size()) __builtin_prefetch(&terms.files(w.terms[i + kAhead]));
        if (i + kAhead / 2 < w.terms.size()) {
            const auto& ahead = terms.files(w.terms[i + kAhead / 2]);
            if (!ahead.empty()) __builtin_prefetch(ahead.tail());
        }
        terms.files(w.terms[i]).forEachFrom(w.filesUpTo, set);
    }
    for (uint32_t t = w.termsUpTo; t < termIds; ++t)
        if (terms.holds(t, w.text)) {
            w.terms.push_back(t);
            terms.files(t).forEach(set);
        }
    w.termsUpTo = termIds;
    w.filesUpTo = fileIds;
}
