#pragma once
// A hash set of small ids (below kIds) whose keys live elsewhere, as
// IdHashSet (id_hash_set.h) is, in four bytes a slot instead of eight: the
// id (15 bits) and 17 bits of its key's hash. An id's slot comes from those
// bits alone, so that growing the table or shifting ids back reads no key.
// Since the bits also choose the slot, only the ids of the same first slot
// can agree with them, by chance one in five: a look-up reads a key it
// did not look for about once in seven. Any number of slots (not a power
// of two), at most three in four used: the set of a user's file names,
// 20,000 of them, takes 107 KB instead of 262 KB.

#include <algorithm>
#include <cstdint>
#include <vector>

class SmallIdHashSet {
public:
    static constexpr uint32_t kIds = (uint32_t(1) << 15) - 1;  // ids are below this
    static constexpr uint32_t kNone = UINT32_MAX;

    size_t size() const { return size_; }

    // The stored id equal to the key, or kNone.
    template <class Equal>
    uint32_t find(uint64_t hash, Equal&& equal) const {
        if (slots_.empty()) return kNone;
        const uint32_t bits = BitsOf(hash);
        for (size_t i = home(bits);; i = next(i)) {
            const uint32_t slot = slots_[i];
            if (slot == kEmpty) return kNone;
            if (slot >> kIdBits == bits && equal(slot & kIdMask)) return slot & kIdMask;
        }
    }

    // Adds an id whose key is not yet stored.
    void insert(uint64_t hash, uint32_t id) {
        if ((size_ + 1) * 4 > slots_.size() * 3) grow(size_ + 1);
        place(BitsOf(hash) << kIdBits | id);
        ++size_;
    }

    // Removes a stored id (its key's hash given).
    void erase(uint64_t hash, uint32_t id) {
        const uint32_t wanted = BitsOf(hash) << kIdBits | id;
        size_t i = home(BitsOf(hash));
        while (slots_[i] != wanted) i = next(i);
        slots_[i] = kEmpty;
        --size_;
        // Shift back the ids of the probe run that follows, so every one stays reachable.
        for (size_t j = next(i); slots_[j] != kEmpty; j = next(j)) {
            const size_t from = home(slots_[j] >> kIdBits);
            const bool reachable = i <= j ? (from <= i || from > j) : (from <= i && from > j);
            if (reachable) {
                slots_[i] = slots_[j];
                slots_[j] = kEmpty;
                i = j;
            }
        }
    }

    // Room for this many ids in all without growing on the way.
    void reserve(size_t ids) {
        if (ids * 4 > slots_.size() * 3) grow(ids);
    }

    void clear() {
        std::vector<uint32_t>().swap(slots_);
        size_ = 0;
    }

private:
    static constexpr unsigned kIdBits = 15;
    static constexpr uint32_t kIdMask = (uint32_t(1) << kIdBits) - 1;
    static constexpr uint32_t kEmpty = kIdMask;  // (the id no id is)
    static constexpr unsigned kHashBits = 32 - kIdBits;
    // At most this many slots, so that the bits reach every one.
    static constexpr size_t kMostSlots = size_t(1) << kHashBits;
    static_assert(kIds * 4 / 3 < kMostSlots);

    static uint32_t BitsOf(uint64_t hash) { return static_cast<uint32_t>(hash >> (64 - kHashBits)); }
    // The bits' slot: as the bits order (a multiply, not a remainder).
    size_t home(uint32_t bits) const { return (size_t{bits} * slots_.size()) >> kHashBits; }
    size_t next(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }

    // Room for `ids` ids, and a quarter more than there was: a set grown
    // batch by batch is not made anew for each.
    void grow(size_t ids) {
        const size_t slots = std::min(kMostSlots, std::max(ids * 4 / 3 + 1, slots_.size() + slots_.size() / 4));
        std::vector<uint32_t> old(slots, kEmpty);
        old.swap(slots_);
        for (uint32_t slot : old)
            if (slot != kEmpty) place(slot);
    }
    void place(uint32_t slot) {
        size_t i = home(slot >> kIdBits);
        while (slots_[i] != kEmpty) i = next(i);
        slots_[i] = slot;
    }

    std::vector<uint32_t> slots_;
    size_t size_ = 0;
};
