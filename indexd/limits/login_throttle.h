#pragma once
// Slows password guessing. Each failed check makes the next attempt from the
// same address wait longer, and so does each failure against one account;
// an address that has logged in to the account before (the caller knows it
// from the store) is not held up by failures from elsewhere, so a flood of
// guesses does not lock its owner out. Past the longest wait an attempt is
// put off: the client is to come back later, never told that its password
// is wrong. An address may have only a few checks running at once, so one
// host's flood cannot fill the password workers' queue.

#include <chrono>
#include <string>
#include <unordered_map>

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFreeHostFailures = 3;
    static constexpr int kFreeAccountFailures = 5;
    static constexpr auto kLongestWait = std::chrono::seconds(4);
    static constexpr size_t kChecksPerHost = 2;
    // Failures are forgotten after this long without one.
    static constexpr auto kMemory = std::chrono::minutes(15);

    // When an attempt for `account` (its folded name) from `host` may be
    // checked; Clock::time_point::max() when it is put off. `knownHost`:
    // the account logged in from this host before.
    Clock::time_point allowedAt(const std::string& host, const std::string& account, bool knownHost,
                                Clock::time_point now);
    // Whether another check from this host may start now; if so it is counted until finished().
    bool startCheck(const std::string& host);
    enum class Outcome { Matched, Failed, NoCheck };
    void finished(const std::string& host, const std::string& account, Outcome outcome, Clock::time_point now);
    // Failures of an account that other servers of a network saw (this
    // one's among them): the account's count is at least that.
    void heardFailures(const std::string& account, int count, Clock::time_point last);

private:
    struct Failures {
        int count = 0;
        Clock::time_point last;
    };
    static Clock::duration Wait(const Failures& f, int free, Clock::time_point now);
    void forgetOld(Clock::time_point now);

    std::unordered_map<std::string, Failures> hosts_, accounts_;
    std::unordered_map<std::string, size_t> checking_;
    Clock::time_point lastSweep_;
};
