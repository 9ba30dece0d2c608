// The set of small ids finds every key it holds and none it does not, as a
// plain set of the keys does, while keys come and go: with hashes spread
// well, crowded onto a few first slots (long runs, round the table's end),
// and grown a batch at a time.

#include "indexd/index/small_id_hash_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "indexd/index/id_hash_set.h"

namespace {

constexpr uint64_t kBelowBits = (uint64_t(1) << 47) - 1;

TEST(SmallIdHashSet, FindsWhatItHoldsWhileKeysComeAndGo) {
    const struct {
        const char* what;
        std::function<uint64_t(const std::string&)> hash;
    } cases[] = {
        {"spread", [](const std::string& key) { return HashBytes(key); }},
        // The set's bits are the hash's top 17: eight values of them, the
        // last ones (every run wraps round the end), or one.
        {"crowded",
         [](const std::string& key) {
             const uint64_t h = HashBytes(key);
             return (h & kBelowBits) | (0x1FFF8 | (h & 7)) << 47;
         }},
        {"one slot", [](const std::string& key) { return HashBytes(key) & kBelowBits; }},
    };
    for (const auto& c : cases) {
        std::mt19937 random(5);
        std::vector<std::string> keys;  // by id
        std::set<uint32_t> held;
        SmallIdHashSet set;
        auto find = [&](const std::string& key) {
            return set.find(c.hash(key), [&](uint32_t id) { return keys[id] == key; });
        };
        auto expectAsHeld = [&] {
            EXPECT_EQ(set.size(), held.size()) << c.what;
            for (uint32_t id = 0; id < keys.size(); ++id)
                EXPECT_EQ(find(keys[id]), held.count(id) ? id : SmallIdHashSet::kNone) << c.what << " " << keys[id];
            EXPECT_EQ(find("never"), SmallIdHashSet::kNone) << c.what;
        };
        for (size_t batch : {1, 40, 300, 7, 1000}) {
            set.reserve(held.size() + batch);
            for (size_t i = 0; i < batch; ++i) {
                const auto id = static_cast<uint32_t>(keys.size());
                keys.push_back("file " + std::to_string(id) + ".mp3");
                set.insert(c.hash(keys[id]), id);
                held.insert(id);
            }
            expectAsHeld();
            // Some go, at random.
            for (uint32_t id = 0; id < keys.size(); ++id)
                if (held.count(id) && random() % 3 == 0) {
                    set.erase(c.hash(keys[id]), id);
                    held.erase(id);
                }
            expectAsHeld();
        }
        // Grown one at a time past what was reserved.
        for (int i = 0; i < 3000; ++i) {
            const auto id = static_cast<uint32_t>(keys.size());
            keys.push_back("more " + std::to_string(i));
            set.insert(c.hash(keys[id]), id);
            held.insert(id);
        }
        expectAsHeld();
        set.clear();
        held.clear();
        expectAsHeld();
    }
}

}  // namespace
