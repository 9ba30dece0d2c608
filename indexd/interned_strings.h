#pragma once
// The values of the shared files, each distinct one stored once and counted:
// many users share the same artists, albums, songs, years and hosts. A
// searchable value also keeps its case-folded form and its folded first
// character; a number value keeps what it reads as. The texts lie one after
// another in blocks of their own (no allocation of each, the folded form
// only when folding changes it), packed again once half their bytes are
// those of values no longer used.
//
// A value that is not searched and reads as a plain number below 2^31 - 1,
// written as the number is written (no leading zero), is not stored at all:
// its id is the number with the top bit set. File sizes, bit rates and years
// nearly always are; sizes are nearly all different, and each would cost a
// probe, an entry and a text of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexd/ask_cache.h"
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
        uint32_t form = 0;   // searchable values only
    };
    static constexpr uint64_t kNoNumber = UINT64_MAX;
    static constexpr uint32_t kNumberId = uint32_t(1) << 31;
    static bool IsNumber(uint32_t id) { return (id & kNumberId) && id != IdHashSet::kNone; }
    // The id of a value held as its number (above), if it is one.
    static std::optional<uint32_t> NumberId(std::string_view raw);

    explicit InternedStrings(bool searchable) : searchable_(searchable) {}

    // The id of the value, stored now if it is new; each call takes a reference.
    uint32_t acquire(std::string_view raw);
    // The same with the value's hash (HashBytes) at hand.
    uint32_t acquire(std::string_view raw, uint64_t hash);
    // One more reference to a value held.
    uint32_t again(uint32_t id) {
        if (!IsNumber(id)) ++entries_[id].refs;
        return id;
    }

    // A caller taking many values asks the cache for each one in three
    // steps, a few values apart: the hash slot where its probe begins, then
    // the entry the slot likely names, then that entry's text; taking the
    // value then finds all of it at hand.
    void prefetchSlot(uint64_t hash) const { index_.prefetch(hash); }
    // (prefetchEntry gives the entry it asked for, which prefetchText takes.)
    uint32_t prefetchEntry(uint64_t hash) const {
        const uint32_t id = index_.likely(hash);
        if (id != IdHashSet::kNone) {
            AskCache(&entries_[id]);
            AskCache(&entries_[id].refs);  // an entry may end in the next cache line
        }
        return id;
    }
    void prefetchText(uint32_t likely) const {
        if (likely != IdHashSet::kNone) AskCache(entries_[likely].raw.data());
    }
    void release(uint32_t id);

    // A stored value (not one held as its number).
    const Entry& operator[](uint32_t id) const { return entries_[id]; }
    // Any value's text, and what it reads as.
    std::string text(uint32_t id) const {
        return IsNumber(id) ? std::to_string(id & ~kNumberId) : std::string(entries_[id].raw);
    }
    uint64_t number(uint32_t id) const { return IsNumber(id) ? id & ~kNumberId : entries_[id].number; }
    size_t distinct() const { return index_.size(); }

private:
    std::string_view keep(std::string_view bytes);
    void packIfWasteful();
    // The form of a new value (taking a reference to it), and letting it go.
    uint32_t acquireForm(uint32_t id);
    void releaseForm(uint32_t id);

    bool searchable_;
    MappedTable<Entry> entries_;
    std::vector<uint32_t> free_;
    IdHashSet index_;
    struct Form {
        uint32_t refs;
        uint32_t finder;  // the value through which new ones find it; kNone once that went
    };
    std::vector<Form> forms_;
    std::vector<uint32_t> freeForms_;
    IdHashSet formIndex_;  // by the folded text's hash: the forms' finders
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* at_ = nullptr;  // the free bytes of the last block
    size_t left_ = 0;
    size_t kept_ = 0, garbage_ = 0;  // bytes of texts, and of those no longer used
};
