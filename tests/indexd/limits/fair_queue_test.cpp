// Jobs of many addresses are taken by who has had least lately.

#include "indexd/limits/fair_queue.h"

#include <gtest/gtest.h>

namespace {

using Clock = FairQueue<int>::Clock;

std::vector<std::string> Order(FairQueue<int>& q, Clock::time_point now, double cost) {
    std::vector<std::string> order;
    while (auto next = q.pop(now)) {
        order.push_back(next->first + std::to_string(next->second));
        q.spent(next->first, cost, now);
    }
    return order;
}

TEST(FairQueue, AnAddressThatSearchesNowAndThenGoesBeforeThoseThatKeepItBusy) {
    FairQueue<int> q;
    const auto now = Clock::now();
    q.spent("flood", 500, now);
    for (int i = 0; i < 3; ++i) q.push("flood", i);
    q.push("quiet", 0);
    EXPECT_EQ(Order(q, now, 10), (std::vector<std::string>{"quiet0", "flood0", "flood1", "flood2"}));
    EXPECT_TRUE(q.empty());
}

TEST(FairQueue, BusyAddressesTakeTurnsAndEachKeepsItsOwnOrder) {
    FairQueue<int> q;
    const auto now = Clock::now();
    for (int i = 0; i < 3; ++i) {
        q.push("a", i);
        q.push("b", i);
        q.push("c", i);
    }
    EXPECT_EQ(q.size(), 9u);
    const auto order = Order(q, now, 10);
    ASSERT_EQ(order.size(), 9u);
    // Every round takes one job of each address.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> one(order.begin() + round * 3, order.begin() + round * 3 + 3);
        std::sort(one.begin(), one.end());
        const std::string n = std::to_string(round);
        EXPECT_EQ(one, (std::vector<std::string>{"a" + n, "b" + n, "c" + n})) << round;
    }
}

TEST(FairQueue, UseFadesWithTime) {
    FairQueue<int> q;
    const auto then = Clock::now();
    q.spent("old", 1000, then);
    q.spent("new", 10, then + std::chrono::seconds(20));
    q.push("new", 0);
    q.push("old", 0);
    // Twenty seconds on, a thousand has faded below ten.
    EXPECT_EQ(q.pop(then + std::chrono::seconds(20))->first, "old");
}

}  // namespace
