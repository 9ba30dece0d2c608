// The terms of a gram read back as they were added, ascending, whether the
// set holds them as ids or as a bitmap, and through its turning from one to
// the other as the terms come dense and sparse again.

#include "indexd/index/gram_terms.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <vector>

namespace {

std::vector<uint32_t> Held(const GramTerms& terms) {
    std::vector<uint32_t> out{0xdead};  // (copyTo replaces what was there)
    terms.copyTo(out);
    return out;
}

TEST(GramTerms, HoldsWhatWasAddedAsIdsOrBitsAlike) {
    struct Case {
        const char* shape;
        std::function<bool(uint32_t)> appended;  // of the ids below 100,000, in order
    };
    const std::vector<Case> cases = {
        {"none", [](uint32_t) { return false; }},
        {"every term", [](uint32_t) { return true; }},
        {"one in a hundred", [](uint32_t t) { return t % 100 == 7; }},
        {"dense, then sparse", [](uint32_t t) { return t < 3000 || t % 500 == 0; }},
        {"sparse, then dense", [](uint32_t t) { return t > 60000 || t % 700 == 3; }},
        {"dense stretches apart", [](uint32_t t) { return (t / 5000) % 4 == 0; }},
        {"the first only", [](uint32_t t) { return t == 0; }},
        {"the last only", [](uint32_t t) { return t == 99999; }},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        GramTerms terms;
        std::set<uint32_t> expected;
        for (uint32_t t = 0; t < 100000; ++t)
            if (c.appended(t)) {
                terms.append(t);
                expected.insert(t);
            }
        // Then some anywhere, some of them held already.
        for (int i = 0; i < 300; ++i) {
            const uint32_t t = static_cast<uint32_t>(random() % 120000);
            terms.insert(t);
            expected.insert(t);
        }
        EXPECT_EQ(terms.size(), expected.size()) << c.shape;
        EXPECT_EQ(Held(terms), std::vector<uint32_t>(expected.begin(), expected.end())) << c.shape;
        // Asked of ids ascending, in steps that meet and miss what is held.
        for (const uint32_t step : {1u, 3u, 997u}) {
            std::vector<uint32_t> asked, kept;
            for (uint32_t t = 5; t < 125000; t += step) {
                asked.push_back(t);
                if (expected.count(t)) kept.push_back(t);
            }
            terms.keepHeld(asked);
            EXPECT_EQ(asked, kept) << c.shape << ", step " << step;
        }
    }
}

}  // namespace
