// Searches run on a thread of their own; changes to what they read wait
// for the running one and go before the next.

#include "indexd/ports/search_worker.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <future>

namespace {

// Runs deliver() whenever the worker says something is ready, until `done` holds.
template <typename Condition>
bool DeliverUntil(SearchWorker& worker, Condition done, int timeoutMs = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        pollfd p{worker.readyFd(), POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) worker.deliver();
    }
    return true;
}

TEST(SearchWorker, AChangeWaitsForTheRunningSearchAndGoesBeforeTheNext) {
    SearchWorker worker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    int catalogue = 1;  // what the searches read; changed on this thread only
    std::vector<std::string> answers;
    worker.submit(
        "a",
        [&] {
            started = true;
            released.wait();
            return "first saw " + std::to_string(catalogue);
        },
        [&](std::string answer, double) { answers.push_back(answer); });
    ASSERT_TRUE(DeliverUntil(worker, [&] { return started.load(); }));
    worker.change([&] { catalogue = 2; });
    // The search still runs, so the change waits.
    EXPECT_EQ(catalogue, 1);
    worker.submit(
        "b", [&] { return "second saw " + std::to_string(catalogue); },
        [&](std::string answer, double) { answers.push_back(answer); });
    release.set_value();
    ASSERT_TRUE(DeliverUntil(worker, [&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"first saw 1", "second saw 2"}));
    // With nothing running, a change is made at once.
    worker.change([&] { catalogue = 3; });
    EXPECT_EQ(catalogue, 3);
}

TEST(SearchWorker, ChangesKeepTheirOrderAndMayAskForMore) {
    SearchWorker worker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    bool answered = false;
    worker.submit(
        "a",
        [&] {
            started = true;
            released.wait();
            return std::string("x");
        },
        [&](std::string, double) { answered = true; });
    ASSERT_TRUE(DeliverUntil(worker, [&] { return started.load(); }));
    std::vector<int> made;
    worker.change([&] {
        made.push_back(1);
        worker.change([&] { made.push_back(2); });  // made at once, within the first
    });
    worker.change([&] { made.push_back(3); });
    release.set_value();
    ASSERT_TRUE(DeliverUntil(worker, [&] { return answered; }));
    EXPECT_EQ(made, (std::vector<int>{1, 2, 3}));
}

TEST(SearchWorker, TheQuietAddressIsAnsweredBeforeTheFloodingOnes) {
    SearchWorker worker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    std::vector<std::string> order;
    auto note = [&](std::string answer, double) { order.push_back(answer); };
    worker.submit(
        "flood1",
        [&] {
            started = true;
            released.wait();
            return std::string("flood1");
        },
        note);
    ASSERT_TRUE(DeliverUntil(worker, [&] { return started.load(); }));
    for (int i = 0; i < 5; ++i) {
        worker.submit(
            "flood1", [] { return std::string("flood1"); }, note);
        worker.submit(
            "flood2", [] { return std::string("flood2"); }, note);
    }
    worker.submit(
        "quiet", [] { return std::string("quiet"); }, note);
    EXPECT_EQ(worker.waiting(), 11u);
    release.set_value();
    ASSERT_TRUE(DeliverUntil(worker, [&] { return order.size() == 12; }));
    // The first was running already; of those that waited, the quiet one
    // comes first or second (flood2 has used nothing either).
    const auto quiet = std::find(order.begin(), order.end(), "quiet") - order.begin();
    EXPECT_LE(quiet, 2) << quiet;
}

}  // namespace
