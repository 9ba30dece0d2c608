// The list memory: a fair share for every user online, taken from those
// holding the most.

#include "indexd/limits/list_budget.h"

#include <gtest/gtest.h>

namespace {

using Fit = ListBudget::Fit;

TEST(ListBudget, WithMemoryShortAUserWithinItsShareGetsRoomFromTheLargestHolders) {
    ListBudget budget(900, 1000, 1000);
    budget.restart("big", "a");
    budget.restart("mid", "b");
    EXPECT_EQ(budget.take("big", 600), Fit::Taken);
    EXPECT_EQ(budget.take("mid", 250), Fit::Taken);
    // Three online: 300 each. The newcomer's 200 come from the largest.
    budget.restart("new", "c");
    EXPECT_EQ(budget.fairShare(), 300u);
    EXPECT_EQ(budget.take("new", 100), Fit::NeedsRoom);
    using Plan = std::vector<std::pair<std::string, size_t>>;
    EXPECT_EQ(budget.givers("new", 200), (Plan{{"big", 200}}));
    // No more than the newcomer's share.
    EXPECT_EQ(budget.givers("new", 500), (Plan{{"big", 300}}));
    budget.giveBack("big", 200);
    EXPECT_EQ(budget.take("new", 100), Fit::Taken);
    EXPECT_EQ(budget.take("new", 100), Fit::Taken);
    // Past its share it is refused while memory is short.
    EXPECT_EQ(budget.take("new", 150), Fit::Refused);
}

TEST(ListBudget, GiversComeDownToOneLevelNeverBelowTheirShare) {
    struct Case {
        std::vector<size_t> held;  // of users u0, u1, ... (the last is the taker)
        size_t wanted;
        std::vector<std::pair<std::string, size_t>> plan;
    };
    const Case cases[] = {
        // 4 users: a share of 250; u0 500, u1 400 come down to 350 together.
        {{500, 400, 100, 0}, 200, {{"u0", 150}, {"u1", 50}}},
        // Wanting more than they hold above the share: down to the share.
        {{300, 300, 0, 0}, 250, {{"u0", 50}, {"u1", 50}}},
        // Nobody above the share: nothing to give.
        {{250, 250, 250, 0}, 100, {}},
    };
    for (const Case& c : cases) {
        ListBudget b(1000, 1000, 1000);
        for (size_t u = 0; u < c.held.size(); ++u) {
            const std::string name = "u" + std::to_string(u);
            b.restart(name, name);
            if (c.held[u]) {
                ASSERT_EQ(b.take(name, c.held[u]), Fit::Taken);
            }
        }
        auto plan = b.givers("u" + std::to_string(c.held.size() - 1), c.wanted);
        std::sort(plan.begin(), plan.end());
        EXPECT_EQ(plan, c.plan) << c.wanted;
    }
}

}  // namespace
