#pragma once
// Lines that come again and again (a refusal per connection while many
// come, a login put off per client in a storm of logins): the first of a
// kind is logged at once, the next ones of that kind within ten seconds are
// counted, and the first line after that says how many there were. Kinds
// that name an address are forgotten once quiet, so that many addresses do
// not grow the table for good.

#include <chrono>
#include <map>
#include <string>
#include <utility>

#include "indexd/core/server_log.h"

class RepeatedLog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kInterval = std::chrono::seconds(10);

    explicit RepeatedLog(ServerLog log) : log_(std::move(log)) {}
    void note(const std::string& kind, const std::string& line, Clock::time_point now = Clock::now());

private:
    ServerLog log_;
    std::map<std::string, std::pair<Clock::time_point, size_t>> noted_;  // kind: when last logged, how many since
};
