#pragma once
// A set of file ids as a bitmap, a bit an id and 64 to a word: a search's
// candidates, a hot word's files.

#include <cstddef>
#include <cstdint>
#include <vector>

inline bool HasBit(const std::vector<uint64_t>& bits, uint32_t id) {
    return id / 64 < bits.size() && (bits[id / 64] >> (id % 64) & 1);
}

// Sets the id's bit (there is room for it); true when it was not set.
inline bool SetBit(std::vector<uint64_t>& bits, uint32_t id) {
    uint64_t& word = bits[id / 64];
    const uint64_t bit = uint64_t(1) << (id % 64);
    const bool added = !(word & bit);
    word |= bit;
    return added;
}

// The ids set (with the processor's popcount where it has one: the
// portable count is some ten times slower, a large share of a search that
// counts the candidates of ten million files).
size_t CountBits(const std::vector<uint64_t>& bits);

// Calls each(id) for the ids set, ascending.
template <class Each>
void ForEachBit(const std::vector<uint64_t>& bits, Each&& each) {
    for (size_t w = 0; w < bits.size(); ++w)
        for (uint64_t word = bits[w]; word; word &= word - 1)
            each(static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(word))));
}
