#pragma once
// The term ids of artist, song and album texts (by their interned ids),
// found once: a popular text comes with thousands of files, and splitting it
// again for each, hashing its terms and looking them up was most of the cost
// of a batch's terms. A text that goes is forgotten (its id will name
// another); all are, when the terms are numbered anew.
//
// Only the texts that are asked for again are worth keeping (the caller
// notes those of more than one file): at millions of distinct titles nearly
// every song is one file's, and a slot for every text id was some forty
// bytes a file. So the slots are a hash table by text id, open addressing
// with linear probing, erasure by shifting back: a text's lookup reads one
// cache line. A text of a few terms keeps them in its slot; the terms of a
// longer one lie in one table, one text after another (the text's id, their
// count, then the ids), packed in place once half of it is forgotten.

#include <cstdint>
#include <vector>

#include "indexd/index/ask_cache.h"
#include "indexd/memory/large_pages.h"
#include "indexd/memory/mapped_table.h"

class TextTerms {
public:
    // The text's terms (`count` of them), or nullptr when not known.
    const uint32_t* find(uint32_t text, uint32_t& count) const {
        const Slot* slot = slotOf(text);
        if (!slot) return nullptr;
        if (Pooled(*slot)) {
            const uint32_t at = slot->terms[0] & ~kPooled;
            count = pool_[at + 1];
            return &pool_[at + 2];
        }
        count = 0;
        while (count < kInSlot && slot->terms[count] != kNoTerm) ++count;
        return slot->terms;
    }
    // A caller finding many asks the cache first for each text's slot, then
    // for the terms of a longer one.
    void prefetchWhere(uint32_t text) const {
        if (!slots_.empty()) AskCache(&slots_[Home(text)]);
    }
    void prefetchTerms(uint32_t text) const {
        if (const Slot* slot = slotOf(text); slot && Pooled(*slot)) AskCache(&pool_[slot->terms[0] & ~kPooled]);
    }

    // Keeps the text's terms (ids below 2^31), in place of any it had.
    void note(uint32_t text, const std::vector<uint32_t>& terms);
    void forget(uint32_t text);
    void clear();
    size_t size() const { return used_; }

private:
    static constexpr uint32_t kInSlot = 3;
    static constexpr uint32_t kNoText = UINT32_MAX;  // an empty slot
    static constexpr uint32_t kNoTerm = UINT32_MAX;  // past the last term in a slot
    static constexpr uint32_t kPooled = uint32_t(1) << 31;
    // Sixteen bytes, four to a cache line and never across two.
    struct alignas(16) Slot {
        uint32_t text = kNoText;
        // The terms up to the first kNoTerm; for more than kInSlot, where
        // the text's entry begins in pool_ (with kPooled set).
        uint32_t terms[kInSlot] = {kNoTerm, kNoTerm, kNoTerm};
    };
    static bool Pooled(const Slot& slot) { return slot.terms[0] != kNoTerm && (slot.terms[0] & kPooled); }
    size_t Home(uint32_t text) const { return static_cast<size_t>((text * 0x9e3779b97f4a7c15ull) >> shift_); }
    const Slot* slotOf(uint32_t text) const;
    Slot* slotOf(uint32_t text) { return const_cast<Slot*>(static_cast<const TextTerms*>(this)->slotOf(text)); }
    void grow();
    void erase(size_t at);
    void packIfWasteful();

    std::vector<Slot, IndexTablePages<Slot>> slots_;  // a power of two of them, at most three quarters used
    unsigned shift_ = 64;                             // 64 - log2 of the slots
    size_t used_ = 0;
    MappedTable<uint32_t> pool_;  // each longer text's id, count and terms
    size_t forgotten_ = 0;        // entries of pool_ no longer used
};
