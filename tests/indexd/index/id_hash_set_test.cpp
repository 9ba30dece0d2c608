// The set finds every id it holds and none it does not while ids come and
// go, also where many share a half-hash and where probes run past the last
// slot to the first, through the table's growing by a quarter.

#include "indexd/index/id_hash_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

TEST(IdHashSet, FindsWhatItHoldsWhileIdsComeAndGoAcrossCollisionsAndTheTablesEnd) {
    // Each id's key is its number; its hash is made up: a few half-hashes
    // shared by many ids, some at the top (their probes begin at the last
    // slots), the rest spread.
    auto hashOf = [](uint32_t id) -> uint64_t {
        const uint64_t spread = HashBytes(std::string_view(reinterpret_cast<const char*>(&id), sizeof id));
        switch (id % 4) {
            case 0:
                return uint64_t{0xFFFFFFFFu - id % 3} << 32 | (spread & 0xFFFFFFFF);  // at the end
            case 1:
                return uint64_t{0x80000000u} << 32 | (spread & 0xFFFFFFFF);  // all alike
            default:
                return spread;
        }
    };
    IdHashSet set;
    std::set<uint32_t> held;
    std::mt19937 random(7);
    auto find = [&](uint32_t id) { return set.find(hashOf(id), [&](uint32_t stored) { return stored == id; }); };
    for (int step = 0; step < 40000; ++step) {
        const uint32_t id = random() % 3000;
        if (held.count(id)) {
            set.erase(hashOf(id), id);
            held.erase(id);
        } else {
            set.insert(hashOf(id), id);
            held.insert(id);
        }
        if (step % 97 == 0) {
            for (uint32_t probe = 0; probe < 3000; ++probe)
                ASSERT_EQ(find(probe), held.count(probe) ? probe : IdHashSet::kNone) << "step " << step;
            ASSERT_EQ(set.size(), held.size());
            std::set<uint32_t> listed;
            set.forEach([&](uint32_t stored) { listed.insert(stored); });
            ASSERT_EQ(listed, held);
        }
    }
    set.reserve(100000);  // grown without a key read: the half-hashes place them again
    for (uint32_t probe = 0; probe < 3000; ++probe)
        EXPECT_EQ(find(probe), held.count(probe) ? probe : IdHashSet::kNone);
}

}  // namespace
