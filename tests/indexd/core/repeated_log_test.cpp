// Lines that a crowd of clients makes at once: one of a kind every ten
// seconds, the next one counting those left out.

#include "indexd/core/repeated_log.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(RepeatedLog, ACrowdOfLikeLinesIsOneLineAndTheNextCountsTheRest) {
    std::vector<std::string> lines;
    RepeatedLog log([&](const std::string& line) { lines.push_back(line); });
    const RepeatedLog::Clock::time_point t0 = RepeatedLog::Clock::now();
    for (int i = 0; i < 1000; ++i) log.note("put off", "login for user" + std::to_string(i) + " put off", t0 + i * 1ms);
    log.note("limit 127.0.0.9", "too many connections from 127.0.0.9", t0 + 2s);  // another kind: at once
    log.note("put off", "login for user1000 put off", t0 + 9s);
    log.note("put off", "login for user1001 put off", t0 + 10s);
    log.note("put off", "login for user1002 put off", t0 + 21s);
    EXPECT_EQ(lines, (std::vector<std::string>{"login for user0 put off", "too many connections from 127.0.0.9",
                                               "login for user1001 put off (and 1000 more like it)",
                                               "login for user1002 put off"}));
}

}  // namespace
