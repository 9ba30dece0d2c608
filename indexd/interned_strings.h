#pragma once
// The values of the shared files, each distinct one stored once and counted:
// many users share the same artists, albums, songs, years and hosts. A
// searchable value also keeps its case-folded form and its folded first
// character; a number value keeps what it reads as.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexd/id_hash_set.h"

class InternedStrings {
public:
    struct Entry {
        std::string raw;
        std::string folded;  // searchable values only
        uint64_t number = kNoNumber;
        uint32_t refs = 0;
        char32_t first = 0;  // folded first character, searchable values only
    };
    static constexpr uint64_t kNoNumber = UINT64_MAX;

    explicit InternedStrings(bool searchable) : searchable_(searchable) {}

    // The id of the value, stored now if it is new; each call takes a reference.
    uint32_t acquire(std::string_view raw) { return acquire(raw, HashBytes(raw)); }
    uint32_t acquire(std::string_view raw, uint64_t hash);
    void release(uint32_t id);

    // A value's lookup, fetched ahead in three steps each of which needs
    // the one before in the cache: the hash slot, the entry, its texts.
    void prefetchSlot(uint64_t hash) const { index_.prefetch(hash); }
    void prefetchEntry(uint64_t hash) const {
        const uint32_t id = index_.likely(hash);
        if (id == IdHashSet::kNone) return;
        __builtin_prefetch(&entries_[id]);
        __builtin_prefetch(reinterpret_cast<const char*>(&entries_[id]) + sizeof(Entry) - 1);
    }
    void prefetchTexts(uint64_t hash) const {
        const uint32_t id = index_.likely(hash);
        if (id == IdHashSet::kNone) return;
        __builtin_prefetch(entries_[id].raw.data());
        __builtin_prefetch(entries_[id].folded.data());
    }

    const Entry& operator[](uint32_t id) const { return entries_[id]; }
    size_t distinct() const { return index_.size(); }

private:
    bool searchable_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    IdHashSet index_;
};
