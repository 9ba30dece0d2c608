// Bitmaps of file ids: the count of ids set is the count visited, whichever
// way the processor counts.

#include "indexd/index/id_bitmap.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(IdBitmap, TheCountOfIdsSetIsTheNumberVisited) {
    std::mt19937_64 random(5);
    for (const size_t words : {size_t(0), size_t(1), size_t(3), size_t(4096)}) {
        for (const int density : {0, 1, 32, 64}) {  // of 64 bits a word
            std::vector<uint64_t> bits(words);
            size_t set = 0;
            for (uint32_t id = 0; id < words * 64; ++id)
                if (static_cast<int>(random() % 64) < density) set += SetBit(bits, id);
            size_t visited = 0;
            ForEachBit(bits, [&](uint32_t) { ++visited; });
            EXPECT_EQ(visited, set);
            EXPECT_EQ(CountBits(bits), set) << words << " words, " << density << " of 64 bits set";
        }
    }
}

}  // namespace
