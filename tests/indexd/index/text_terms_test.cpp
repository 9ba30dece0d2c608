// The terms kept with each text stay its own while others are noted,
// forgotten, noted again and packed away.

#include "indexd/index/text_terms.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

std::vector<uint32_t> TermsOf(const TextTerms& kept, uint32_t text) {
    uint32_t count = 0;
    const uint32_t* terms = kept.find(text, count);
    if (!terms) return {0xdead};
    return std::vector<uint32_t>(terms, terms + count);
}

TEST(TextTerms, EachTextKeepsItsOwnTermsThroughForgettingAndPacking) {
    TextTerms kept;
    std::map<uint32_t, std::vector<uint32_t>> expected;
    auto note = [&](uint32_t text, uint32_t round) {
        std::vector<uint32_t> terms;
        for (uint32_t k = 0; k < text % 5; ++k) terms.push_back(text * 7 + k + round);  // none, for some texts
        kept.note(text, terms);
        expected[text] = terms;
    };
    // Enough texts that forgetting most of them packs the table, more than once.
    for (uint32_t round = 0; round < 3; ++round) {
        for (uint32_t text = 0; text < 20000; ++text)
            if (round == 0 || text % 3 == round % 3) note(text, round);
        for (uint32_t text = 0; text < 20000; ++text)
            if (text % 4 != round) {
                kept.forget(text);
                expected.erase(text);
            }
        for (uint32_t text = 0; text < 20000; ++text) {
            auto it = expected.find(text);
            ASSERT_EQ(TermsOf(kept, text), it == expected.end() ? std::vector<uint32_t>{0xdead} : it->second)
                << "text " << text << " round " << round;
        }
    }
    EXPECT_EQ(TermsOf(kept, 1u << 20), std::vector<uint32_t>{0xdead});  // never noted
    kept.clear();
    EXPECT_EQ(TermsOf(kept, 4), std::vector<uint32_t>{0xdead});
}

}  // namespace
