#pragma once
// The term ids of each artist, song and album text (by its interned id),
// found once: a popular text comes with thousands of files, and splitting it
// again for each, hashing its terms and looking them up was most of the cost
// of a batch's terms. A text that goes is forgotten (its id will name
// another); all are, when the terms are numbered anew.
//
// A text of a few terms keeps them in its own slot (a text's lookup reads
// one cache line); the terms of a longer one lie in one table, one text
// after another (the text's id, their count, then the ids), packed in
// place once half of it is forgotten.

#include <cstdint>
#include <vector>

#include "indexd/index/ask_cache.h"
#include "indexd/memory/mapped_table.h"

class TextTerms {
public:
    // The text's terms (`count` of them), or nullptr when not known.
    const uint32_t* find(uint32_t text, uint32_t& count) const {
        if (text >= slots_.size() || slots_[text].known == 0) return nullptr;
        const Slot& slot = slots_[text];
        count = slot.known - 1;
        return Pooled(slot) ? &pool_[slot.terms[0] + 2] : slot.terms;
    }
    // A caller finding many asks the cache first for each text's slot, then
    // for the terms of a longer one.
    void prefetchWhere(uint32_t text) const {
        if (text < slots_.size()) AskCache(&slots_[text]);
    }
    void prefetchTerms(uint32_t text) const {
        if (text < slots_.size() && Pooled(slots_[text])) AskCache(&pool_[slots_[text].terms[0]]);
    }

    void note(uint32_t text, const std::vector<uint32_t>& terms);
    void forget(uint32_t text);
    void clear();

private:
    static constexpr uint32_t kInSlot = 3;
    struct Slot {
        uint32_t known;           // the count of terms + 1; 0 when not known
        uint32_t terms[kInSlot];  // the terms; for more than kInSlot, where its entry begins in pool_
    };
    static bool Pooled(const Slot& slot) { return slot.known > kInSlot + 1; }
    void packIfWasteful();

    MappedTable<Slot> slots_;     // by text
    MappedTable<uint32_t> pool_;  // each longer text's id, count and terms
    size_t forgotten_ = 0;        // entries of pool_ no longer used
};
