#include "indexd/index/file_list.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

std::vector<uint32_t> Ids(const FileList& list) {
    return std::vector<uint32_t>(list.begin(), list.end());
}

std::vector<uint32_t> Upto(uint32_t n) {
    std::vector<uint32_t> ids(n);
    std::iota(ids.begin(), ids.end(), 100);
    return ids;
}

// A list reads back what was appended, in place and in a block alike, and
// keeps it through being cut, shrunk and moved.
TEST(FileList, KeepsItsIdsInPlaceAndInABlockThroughCutsShrinksAndMoves) {
    for (const uint32_t n : {0u, 1u, 2u, 3u, 8u, 9u, 1000u, 40000u}) {
        FileList list;
        for (uint32_t id : Upto(n)) list.push_back(id);
        ASSERT_EQ(Ids(list), Upto(n)) << n;
        EXPECT_EQ(list.size(), n);
        EXPECT_GE(list.capacity(), list.size());
        if (n) {
            EXPECT_EQ(list.back(), 100 + n - 1);
        }
        std::vector<uint32_t> backwards(list.rbegin(), list.rend());
        EXPECT_EQ(std::vector<uint32_t>(backwards.rbegin(), backwards.rend()), Upto(n));

        FileList moved(std::move(list));
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(Ids(moved), Upto(n)) << n;
        list.push_back(7);  // a list moved from is empty and usable
        EXPECT_EQ(Ids(list), std::vector<uint32_t>{7});

        const uint32_t kept = n / 3;
        moved.resize(kept);
        moved.shrink_to_fit();
        EXPECT_EQ(Ids(moved), Upto(kept)) << n;
        EXPECT_EQ(moved.capacity(), std::max(kept, 2u));
        moved.reserve(kept + 20);
        EXPECT_EQ(Ids(moved), Upto(kept)) << n;
        EXPECT_GE(moved.capacity(), kept + 20);

        list = std::move(moved);
        EXPECT_EQ(Ids(list), Upto(kept)) << n;
        for (uint32_t& id : list) id += 1;
        if (kept) {
            EXPECT_EQ(list[0], 101u);
        }
    }
}

}  // namespace
