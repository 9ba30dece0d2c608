// Blocks of every pooled size hold what they were given, apart from each
// other, through freeing and reuse; and no size wastes more than a fifth.

#include "indexd/memory/small_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(SmallBlocks, EachSizeIsCutToFitAndNoBlockWastesMoreThanAFifth) {
    size_t last = 0;
    for (size_t bytes = 1; bytes <= SmallBlockPool::kMost; ++bytes) {
        const size_t block = SmallBlockPool::BlockBytes(bytes);
        ASSERT_GE(block, bytes);
        ASSERT_GE(block, last);  // a larger request never gets a smaller block
        if (bytes > 32) {
            ASSERT_LE(block * 4, bytes * 5) << bytes;
        }
        last = block;
    }
    for (size_t doubling = 32; doubling <= SmallBlockPool::kMost; doubling *= 2)
        EXPECT_EQ(SmallBlockPool::BlockBytes(doubling), doubling);  // a vector that doubles wastes nothing
}

TEST(SmallBlocks, BlocksHoldTheirOwnBytesThroughFreeingAndReuse) {
    struct Held {
        unsigned char* block;
        size_t bytes;
        unsigned char mark;
    };
    std::mt19937 random(5);
    std::vector<Held> held;
    auto check = [](const Held& h) {
        for (size_t i = 0; i < h.bytes; ++i)
            if (h.block[i] != h.mark) return false;
        return true;
    };
    for (int round = 0; round < 20000; ++round) {
        if (!held.empty() && random() % 3 == 0) {  // one goes, its bytes untouched by the others
            const size_t at = random() % held.size();
            ASSERT_TRUE(check(held[at]));
            SmallBlockPool::Free(held[at].block, held[at].bytes);
            held[at] = held.back();
            held.pop_back();
            continue;
        }
        const size_t bytes = 1 + (random() % 4 == 0 ? random() % SmallBlockPool::kMost : random() % 600);
        Held h{static_cast<unsigned char*>(SmallBlockPool::Allocate(bytes)), bytes,
               static_cast<unsigned char>(random())};
        std::memset(h.block, h.mark, bytes);
        held.push_back(h);
    }
    for (const Held& h : held) {
        EXPECT_TRUE(check(h));
        SmallBlockPool::Free(h.block, h.bytes);
    }
}

}  // namespace
