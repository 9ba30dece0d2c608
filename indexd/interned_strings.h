#pragma once
// The values of the shared files, each distinct one stored once and counted:
// many users share the same artists, albums, songs, years and hosts. A
// searchable value also keeps its case-folded form and its folded first
// character; a number value keeps what it reads as. The texts lie one after
// another in blocks of their own (no allocation of each, the folded form
// only when folding changes it), packed again once half their bytes are
// those of values no longer used.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexd/id_hash_set.h"
#include "indexd/mapped_table.h"

class InternedStrings {
public:
    struct Entry {
        std::string_view raw;
        std::string_view folded;  // searchable values only
        uint64_t number = kNoNumber;
        uint32_t refs = 0;
        char32_t first = 0;  // folded first character, searchable values only
    };
    static constexpr uint64_t kNoNumber = UINT64_MAX;

    explicit InternedStrings(bool searchable) : searchable_(searchable) {}

    // The id of the value, stored now if it is new; each call takes a reference.
    uint32_t acquire(std::string_view raw);
    // The same for several values at once (ids[i] for raws[i]): their hash
    // slots, then their entries, are read all together before any is
    // compared, so that the cache misses of the values overlap.
    template <size_t N>
    void acquire(const std::string_view (&raws)[N], uint32_t (&ids)[N]) {
        uint64_t hashes[N];
        uint32_t likely[N];
        for (size_t i = 0; i < N; ++i) hashes[i] = HashBytes(raws[i]);
        for (size_t i = 0; i < N; ++i) likely[i] = index_.likely(hashes[i]);
        size_t sizes = 0;
        for (size_t i = 0; i < N; ++i)
            if (likely[i] != IdHashSet::kNone) sizes += entries_[likely[i]].raw.size();
        asm volatile("" : : "r"(sizes));  // the reads above are wanted for their effect on the cache
        for (size_t i = 0; i < N; ++i) ids[i] = acquire(raws[i], hashes[i]);
    }
    void release(uint32_t id);

    const Entry& operator[](uint32_t id) const { return entries_[id]; }
    size_t distinct() const { return index_.size(); }

private:
    uint32_t acquire(std::string_view raw, uint64_t hash);
    std::string_view keep(std::string_view bytes);
    void packIfWasteful();

    bool searchable_;
    MappedTable<Entry> entries_;
    std::vector<uint32_t> free_;
    IdHashSet index_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* at_ = nullptr;  // the free bytes of the last block
    size_t left_ = 0;
    size_t kept_ = 0, garbage_ = 0;  // bytes of texts, and of those no longer used
};
