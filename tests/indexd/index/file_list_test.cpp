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

// A list appended to reads back the same ids whether it holds them as ids,
// packed or as a bitmap, through its turning from one form to another as
// its ids come dense and sparse again, and through being moved.
TEST(FileList, AppendedIdsReadTheSameInEveryForm) {
    enum Form { kIds, kPacked, kBitmap };
    struct Case {
        const char* shape;
        std::function<bool(uint32_t)> appended;  // of the ids below 300,000, in order
        Form endsAs;
    };
    const std::vector<Case> cases = {
        {"a few far apart", [](uint32_t id) { return id % 30000 == 3; }, kIds},
        {"one in a thousand", [](uint32_t id) { return id % 1000 == 3; }, kPacked},
        {"every id", [](uint32_t) { return true; }, kBitmap},
        {"every fifth", [](uint32_t id) { return id % 5 == 0; }, kBitmap},
        {"dense, then sparse", [](uint32_t id) { return id < 2000 || id % 900 == 0; }, kPacked},
        {"sparse, then dense", [](uint32_t id) { return id % 900 == 0 || id > 250000; }, kBitmap},
        {"a few dense, then none", [](uint32_t id) { return id < 300; }, kBitmap},
        {"a stretch of each high half", [](uint32_t id) { return id % 65536 > 65000 && id % 7 == 0; }, kPacked},
    };
    for (const Case& c : cases) {
        FileList list;
        std::vector<uint32_t> expected;
        for (uint32_t id = 0; id < 300000; ++id)
            if (c.appended(id)) {
                list.append(id);
                expected.push_back(id);
                ASSERT_EQ(list.last(), id) << c.shape;
            }
        EXPECT_EQ(list.isBitmap() ? kBitmap : list.isPacked() ? kPacked : kIds, c.endsAs) << c.shape;
        EXPECT_EQ(list.size(), expected.size()) << c.shape;
        FileList moved(std::move(list));
        std::vector<uint32_t> read;
        moved.forEach([&](uint32_t id) { read.push_back(id); });
        EXPECT_EQ(read, expected) << c.shape;
        read.clear();
        moved.appendTo(read);
        EXPECT_EQ(read, expected) << c.shape;
        for (const uint32_t from : {0u, 1u, 31u, 32u, 299u, 65536u, 150001u, 250001u, 299999u, 400000u}) {
            std::vector<uint32_t> after;
            moved.forEachFrom(from, [&](uint32_t id) { after.push_back(id); });
            std::vector<uint32_t> expectedAfter;
            for (uint32_t id : expected)
                if (id >= from) expectedAfter.push_back(id);
            EXPECT_EQ(after, expectedAfter) << c.shape << ", from " << from;
        }
        std::vector<uint64_t> bits(300000 / 64 + 1, 0);
        bits[0] = 1;  // (a bit set before stays)
        moved.markInto(bits);
        std::vector<uint32_t> marked;
        for (uint32_t id = 0; id < 300000; ++id)
            if (bits[id / 64] >> (id % 64) & 1) marked.push_back(id);
        std::vector<uint32_t> expectedMarked = expected;
        if (expectedMarked.empty() || expectedMarked[0] != 0) expectedMarked.insert(expectedMarked.begin(), 0);
        EXPECT_EQ(marked, expectedMarked) << c.shape;

        // Renumbered as the index does when files went: every third gone,
        // the others closed up, their order kept.
        std::vector<uint32_t> newId(300000, UINT32_MAX);
        std::vector<uint32_t> renumbered;
        for (uint32_t id = 0, next = 0; id < 300000; ++id)
            if (id % 3 != 1) newId[id] = next++;
        for (uint32_t id : expected)
            if (newId[id] != UINT32_MAX) renumbered.push_back(newId[id]);
        moved.renumber(newId);
        read.clear();
        moved.forEach([&](uint32_t id) { read.push_back(id); });
        EXPECT_EQ(read, renumbered) << c.shape;
        EXPECT_EQ(moved.size(), renumbered.size()) << c.shape;
        if (!renumbered.empty()) {
            EXPECT_EQ(moved.last(), renumbered.back()) << c.shape;
        }
        moved.append(400000);  // and appended to again
        read.clear();
        moved.appendTo(read);
        renumbered.push_back(400000);
        EXPECT_EQ(read, renumbered) << c.shape;
    }
}

}  // namespace
