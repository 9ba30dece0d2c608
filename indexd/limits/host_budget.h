#pragma once
// A budget per peer address that fills at a steady rate up to a cap (a
// token bucket): searches spend their time from it, chat posts one each.

#include <chrono>
#include <string>
#include <unordered_map>

class HostBudget {
public:
    using Clock = std::chrono::steady_clock;

    // `rate` units come back each second, up to `cap`.
    HostBudget(double rate, double cap) : rate_(rate), cap_(cap) {}

    // What the host has left now (may be below zero after a costly spend).
    double left(const std::string& host, Clock::time_point now);
    bool available(const std::string& host, Clock::time_point now) { return left(host, now) > 0; }
    bool covers(const std::string& host, double amount, Clock::time_point now) { return left(host, now) >= amount; }
    void spend(const std::string& host, double amount, Clock::time_point now);
    // How long until the host has something left again.
    Clock::duration untilAvailable(const std::string& host, Clock::time_point now);

private:
    struct Bucket {
        double level;
        Clock::time_point at;
    };
    Bucket& bucket(const std::string& host, Clock::time_point now);

    double rate_, cap_;
    std::unordered_map<std::string, Bucket> buckets_;
};
