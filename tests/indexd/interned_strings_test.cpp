// Interned values read back as they came, folded and parsed, also after many
// have gone and the texts of the rest were packed together again.

#include "indexd/interned_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Mixed letter case (folded differs), lower case (folded is the same), and now and then a long one.
std::string Text(int i) {
    if (i % 1000 == 3 || i == 505) return std::string(70000, 'x') + std::to_string(i);
    if (i % 2 == 0) return "Žalvarinis Dainius " + std::to_string(i);
    return "love song " + std::to_string(i);
}
bool Stays(int i) {
    return i % 10 == 0 || i % 10 == 5;
}

TEST(InternedStrings, ValuesReadAsTheyCameAfterMostHaveGoneAndTheRestArePacked) {
    InternedStrings texts(true), numbers(false);
    std::vector<uint32_t> ids, numberIds;
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i) {
        ids.push_back(texts.acquire(Text(i)));
        numberIds.push_back(numbers.acquire(std::to_string(1000000 + i)));
    }
    // A second reference to some: those stay when the first goes.
    for (int i = 0; i < kCount; ++i)
        if (Stays(i)) {
            EXPECT_EQ(texts.acquire(Text(i)), ids[i]);
        }
    for (int i = 0; i < kCount; ++i) {
        texts.release(ids[i]);
        if (!Stays(i)) numbers.release(numberIds[i]);
    }
    EXPECT_EQ(texts.distinct(), size_t(kCount / 5));
    for (int i = 0; i < kCount; ++i) {
        if (!Stays(i)) continue;
        const InternedStrings::Entry& e = texts[ids[i]];
        EXPECT_EQ(e.raw, Text(i));
        if (i % 2 == 0) {
            EXPECT_EQ(e.folded, "žalvarinis dainius " + std::to_string(i));
            EXPECT_EQ(e.first, U'ž');
        } else {
            EXPECT_EQ(e.folded, Text(i));
        }
        EXPECT_EQ(texts.acquire(Text(i)), ids[i]);  // found again, not stored twice
        EXPECT_EQ(numbers[numberIds[i]].raw, std::to_string(1000000 + i));
        EXPECT_EQ(numbers[numberIds[i]].number, uint64_t(1000000 + i));
    }
    EXPECT_EQ(texts.distinct(), size_t(kCount / 5));
    const uint32_t fresh = texts.acquire("Nauja Daina");
    EXPECT_EQ(texts[fresh].raw, "Nauja Daina");
    EXPECT_EQ(texts[fresh].folded, "nauja daina");
}

}  // namespace
