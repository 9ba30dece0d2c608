#pragma once
// A file's host, year, bit rate and comment, kept as one set: a user's
// files share the host, an album's the year and the comment, and bit rates
// are few, so a set serves many files (counted), and a file names its four
// values by one id (at a million files twelve bytes a file less; a size is
// nearly every file's own and stays with the file). The values themselves
// are interned (interned_strings.h): a set holds their ids.

#include <cstdint>
#include <string_view>
#include <vector>

#include "indexd/index/id_hash_set.h"

class ValueSets {
public:
    struct Set {
        uint32_t host, year, quality, comment;
        friend bool operator==(const Set&, const Set&) = default;
    };

    // The id of the set, kept now if it is new; each call takes a reference.
    uint32_t acquire(const Set& set) {
        const uint64_t hash = HashOf(set);
        uint32_t id = index_.find(hash, [&](uint32_t s) { return stored_[s].set == set; });
        if (id == IdHashSet::kNone) {
            if (free_.empty()) {
                id = static_cast<uint32_t>(stored_.size());
                stored_.push_back({});
            } else {
                id = free_.back();
                free_.pop_back();
            }
            stored_[id] = {set, 0};
            index_.insert(hash, id);
        }
        ++stored_[id].refs;
        return id;
    }
    // One more reference to a set held.
    uint32_t again(uint32_t id) {
        ++stored_[id].refs;
        return id;
    }
    void release(uint32_t id) {
        Stored& s = stored_[id];
        if (--s.refs > 0) return;
        index_.erase(HashOf(s.set), id);
        free_.push_back(id);
    }

    const Set& operator[](uint32_t id) const { return stored_[id].set; }
    size_t distinct() const { return index_.size(); }

    // A caller taking many sets asks the cache for each in two steps, as
    // InternedStrings' callers do: the hash slot where its probe begins,
    // then the set the slot likely names.
    static uint64_t HashOf(const Set& set) {
        static_assert(sizeof(Set) == 16, "no padding is hashed");
        return HashBytes(std::string_view(reinterpret_cast<const char*>(&set), sizeof set));
    }
    void prefetchSlot(uint64_t hash) const { index_.prefetch(hash); }
    void prefetchSet(uint64_t hash) const {
        if (const uint32_t id = index_.likely(hash); id != IdHashSet::kNone) prefetch(id);
    }
    void prefetch(uint32_t id) const { __builtin_prefetch(&stored_[id]); }

private:
    struct Stored {
        Set set;
        uint32_t refs;
    };
    std::vector<Stored> stored_;  // (few: not in a mapping of large pages of its own)
    std::vector<uint32_t> free_;
    IdHashSet index_;
};
