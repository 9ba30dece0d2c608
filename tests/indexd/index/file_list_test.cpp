#include "indexd/index/file_list.h"

#include <gtest/gtest.h>

#include <functional>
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

// A list appended to reads back the same ids whether it holds them as ids or
// as a bitmap, through its turning from one to the other as its ids come
// dense and sparse again, and through being moved.
TEST(FileList, AppendedIdsReadTheSameAsIdsOrAsABitmap) {
    struct Case {
        const char* shape;
        std::function<bool(uint32_t)> appended;  // of the ids below 200,000, in order
        bool endsAsBitmap;
    };
    const std::vector<Case> cases = {
        {"one in a thousand", [](uint32_t id) { return id % 1000 == 3; }, false},
        {"every id", [](uint32_t) { return true; }, true},
        {"every fifth", [](uint32_t id) { return id % 5 == 0; }, true},
        {"dense, then sparse", [](uint32_t id) { return id < 2000 || id % 900 == 0; }, false},
        {"sparse, then dense", [](uint32_t id) { return id % 900 == 0 || id > 150000; }, true},
        {"a few dense, then none", [](uint32_t id) { return id < 300; }, true},
    };
    for (const Case& c : cases) {
        FileList list;
        std::vector<uint32_t> expected;
        for (uint32_t id = 0; id < 200000; ++id)
            if (c.appended(id)) {
                list.append(id);
                expected.push_back(id);
                ASSERT_EQ(list.last(), id) << c.shape;
            }
        EXPECT_EQ(list.isBitmap(), c.endsAsBitmap) << c.shape;
        EXPECT_EQ(list.size(), expected.size()) << c.shape;
        FileList moved(std::move(list));
        std::vector<uint32_t> read;
        moved.forEach([&](uint32_t id) { read.push_back(id); });
        EXPECT_EQ(read, expected) << c.shape;
        read.clear();
        moved.appendTo(read);
        EXPECT_EQ(read, expected) << c.shape;
        for (const uint32_t from : {0u, 1u, 31u, 32u, 299u, 150001u, 199999u, 250000u}) {
            std::vector<uint32_t> after;
            moved.forEachFrom(from, [&](uint32_t id) { after.push_back(id); });
            std::vector<uint32_t> expectedAfter;
            for (uint32_t id : expected)
                if (id >= from) expectedAfter.push_back(id);
            EXPECT_EQ(after, expectedAfter) << c.shape << ", from " << from;
        }
        std::vector<uint64_t> bits(200000 / 64 + 1, 0);
        bits[0] = 1;  // (a bit set before stays)
        moved.markInto(bits);
        std::vector<uint32_t> marked;
        for (uint32_t id = 0; id < 200000; ++id)
            if (bits[id / 64] >> (id % 64) & 1) marked.push_back(id);
        std::vector<uint32_t> expectedMarked = expected;
        if (expectedMarked.empty() || expectedMarked[0] != 0) expectedMarked.insert(expectedMarked.begin(), 0);
        EXPECT_EQ(marked, expectedMarked) << c.shape;
    }
}

}  // namespace
