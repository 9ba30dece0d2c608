#pragma once
// The term ids of each artist, song and album text (by its interned id),
// found once: a popular text comes with thousands of files, and splitting it
// again for each, hashing its terms and looking them up was most of the cost
// of a batch's terms. A text that goes is forgotten (its id will name
// another); all are, when the terms are numbered anew.
//
// The terms lie one text after another in one table (the text's id, their
// count, then the ids), packed in place once half of it is forgotten.

#include <cstdint>
#include <vector>

#include "indexd/ask_cache.h"
#include "indexd/mapped_table.h"

class TextTerms {
public:
    // The text's terms (`count` of them), or nullptr when not known.
    const uint32_t* find(uint32_t text, uint32_t& count) const {
        if (text >= at_.size() || at_[text] == 0) return nullptr;
        const uint32_t* noted = &pool_[at_[text] - 1];
        count = noted[1];
        return noted + 2;
    }
    // A caller finding many asks the cache first where each text's terms
    // are, then for the terms.
    void prefetchWhere(uint32_t text) const {
        if (text < at_.size()) AskCache(&at_[text]);
    }
    void prefetchTerms(uint32_t text) const {
        if (text < at_.size() && at_[text] != 0) AskCache(&pool_[at_[text] - 1]);
    }

    void note(uint32_t text, const std::vector<uint32_t>& terms);
    void forget(uint32_t text);
    void clear();

private:
    void packIfWasteful();

    MappedTable<uint32_t> at_;    // by text: where its entry begins in pool_, + 1; 0 when not known
    MappedTable<uint32_t> pool_;  // each noted text's id, count and terms
    size_t forgotten_ = 0;        // entries of pool_ no longer used
};
