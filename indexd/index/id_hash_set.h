#pragma once
// A compact hash set of 32-bit ids whose keys live elsewhere (in a table of
// texts, of files): eight bytes a slot (the id and the high half of its
// key's hash, so that a probe compares keys only when those agree), open
// addressing, linear probing, and erasure by shifting back, so no tombstones
// pile up. The caller hands in the key's hash and how to compare a stored id
// with the key. An id's slot comes from the half of the hash kept beside it,
// so that growing the table or shifting ids back reads no key: a table of
// millions grows without a text read for each. The table grows by a
// quarter (any number of slots, the half-hash scaled to it), not twice: a
// table that doubles is up to five eighths unused, at a million distinct
// titles some ten bytes a file more.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "indexd/index/ask_cache.h"
#include "indexd/memory/large_pages.h"

inline uint64_t HashBytes(std::string_view bytes) {
    // Eight bytes at a time (the last eight overlapping the word before, for
    // a text of eight or more), each mixed in by a multiply; then a final mix
    // so that the low bits (the slot) and the high half (the tag) spread.
    const char* p = bytes.data();
    const size_t size = bytes.size();
    uint64_t h = 0x9e3779b97f4a7c15ull ^ (size * 0xff51afd7ed558ccdull);
    auto mix = [&h](uint64_t word) {
        h = (h ^ word) * 0xbf58476d1ce4e5b9ull;
        h ^= h >> 31;
    };
    if (size >= 8) {
        uint64_t word;
        size_t at = 0;
        for (; at + 8 <= size; at += 8) {
            std::memcpy(&word, p + at, 8);
            mix(word);
        }
        if (at < size) {
            std::memcpy(&word, p + size - 8, 8);
            mix(word);
        }
    } else {
        uint64_t word = 0;
        for (size_t i = 0; i < size; ++i) word |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        mix(word);
    }
    h ^= h >> 29;
    h *= 0x94d049bb133111ebull;
    return h ^ (h >> 32);
}

class IdHashSet {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    size_t size() const { return size_; }

    // The stored id equal to the key, or kNone.
    template <class Equal>
    uint32_t find(uint64_t hash, Equal&& equal) const {
        if (slots_.empty()) return kNone;
        const uint32_t tag = TagOf(hash);
        for (size_t i = home(tag);; i = next(i)) {
            const uint32_t id = IdOf(slots_[i]);
            if (id == kNone) return kNone;
            if (TagOf(slots_[i]) == tag && equal(id)) return id;
        }
    }

    // Asks the cache for the slot where a probe for this hash begins.
    void prefetch(uint64_t hash) const {
        if (!slots_.empty()) AskCache(&slots_[home(TagOf(hash))]);
    }
    // The first stored id whose half-hash agrees (likely the key's), or kNone:
    // what a caller fetches ahead of the probe proper.
    uint32_t likely(uint64_t hash) const {
        if (slots_.empty()) return kNone;
        const uint32_t tag = TagOf(hash);
        for (size_t i = home(tag);; i = next(i)) {
            const uint32_t id = IdOf(slots_[i]);
            if (id == kNone || TagOf(slots_[i]) == tag) return id;
        }
    }

    // Adds an id whose key is not yet stored.
    void insert(uint64_t hash, uint32_t id) {
        if ((size_ + 1) * 4 > slots_.size() * 3) rebuild(Grown(slots_.size()));
        place(uint64_t(TagOf(hash)) << 32 | id);
        ++size_;
    }

    // Removes a stored id (its key's hash given).
    void erase(uint64_t hash, uint32_t id) {
        size_t i = home(TagOf(hash));
        while (IdOf(slots_[i]) != id) i = next(i);
        slots_[i] = kEmpty;
        --size_;
        // Shift back the ids of the probe run that follows, so every one stays reachable.
        for (size_t j = next(i); IdOf(slots_[j]) != kNone; j = next(j)) {
            const size_t at = home(TagOf(slots_[j]));
            const bool reachable = i <= j ? (at <= i || at > j) : (at <= i && at > j);
            if (reachable) {
                slots_[i] = slots_[j];
                slots_[j] = kEmpty;
                i = j;
            }
        }
    }

    // Room for this many ids in all without growing on the way.
    void reserve(size_t ids) {
        size_t slots = slots_.size();
        while (ids * 4 > slots * 3) slots = Grown(slots);
        if (slots > slots_.size()) rebuild(slots);
    }

    void clear() {
        slots_.clear();
        slots_.shrink_to_fit();
        size_ = 0;
    }

    template <class Each>
    void forEach(Each&& each) const {
        for (uint64_t slot : slots_)
            if (IdOf(slot) != kNone) each(IdOf(slot));
    }

private:
    static size_t Grown(size_t slots) { return slots ? slots + slots / 4 : 16; }
    // Where the probe for a half-hash begins, and the slot after one.
    size_t home(uint32_t tag) const { return static_cast<size_t>((uint64_t{tag} * slots_.size()) >> 32); }
    size_t next(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
    // The ids placed again in a table of `slots`.
    void rebuild(size_t slots) {
        std::vector<uint64_t, LargePages<uint64_t>> old;
        old.swap(slots_);
        slots_.assign(slots, kEmpty);
        for (uint64_t slot : old)
            if (IdOf(slot) != kNone) place(slot);
    }
    void place(uint64_t slot) {
        size_t i = home(TagOf(slot));
        while (IdOf(slots_[i]) != kNone) i = next(i);
        slots_[i] = slot;
    }
    static uint32_t TagOf(uint64_t hashOrSlot) { return static_cast<uint32_t>(hashOrSlot >> 32); }
    static uint32_t IdOf(uint64_t slot) { return static_cast<uint32_t>(slot); }
    static constexpr uint64_t kEmpty = kNone;

    std::vector<uint64_t, LargePages<uint64_t>> slots_;
    size_t size_ = 0;
};
