#pragma once
// Jobs waiting by address, taken in the order of who has had least lately:
// each address's use decays by half every second, and the next job is the
// oldest one of the address that has used least. An address that searches
// now and then goes before any that keeps the server busy, and those that
// keep it busy share what is left alike.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

template <typename Job>
class FairQueue {
public:
    using Clock = std::chrono::steady_clock;

    void push(const std::string& host, Job job) {
        auto [it, added] = hosts_.try_emplace(host);
        Host& h = it->second;
        if (added) h.name = &it->first;
        if (h.waiting.empty()) ready_.push_back(&h);
        h.waiting.push_back(std::move(job));
        ++size_;
    }

    // The next job and its address; nothing when none waits.
    std::optional<std::pair<std::string, Job>> pop(Clock::time_point now) {
        if (ready_.empty()) return std::nullopt;
        size_t least = 0;
        double leastUse = decayed(*ready_[0], now);
        for (size_t i = 1; i < ready_.size(); ++i) {
            const double use = decayed(*ready_[i], now);
            if (use < leastUse) {
                least = i;
                leastUse = use;
            }
        }
        Host& h = *ready_[least];
        std::pair<std::string, Job> next{*h.name, std::move(h.waiting.front())};
        h.waiting.pop_front();
        --size_;
        if (h.waiting.empty()) {
            ready_[least] = ready_.back();
            ready_.pop_back();
        }
        prune(now);
        return next;
    }

    // What a job of the address cost (in any unit, milliseconds say).
    void spent(const std::string& host, double amount, Clock::time_point now) {
        auto [it, added] = hosts_.try_emplace(host);
        Host& h = it->second;
        if (added) h.name = &it->first;
        h.use = decayed(h, now) + amount;
        h.at = now;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    struct Host {
        const std::string* name = nullptr;  // its key
        std::deque<Job> waiting;
        double use = 0;
        Clock::time_point at{};
    };
    static double decayed(const Host& h, Clock::time_point now) {
        const double seconds = std::chrono::duration<double>(now - h.at).count();
        return seconds <= 0 ? h.use : h.use * std::exp2(-seconds);
    }
    // Addresses with nothing waiting and next to no use say nothing.
    void prune(Clock::time_point now) {
        if (hosts_.size() < 2 * kPruneAbove) return;
        for (auto it = hosts_.begin(); it != hosts_.end();)
            it = it->second.waiting.empty() && decayed(it->second, now) < 0.01 ? hosts_.erase(it) : std::next(it);
    }
    static constexpr size_t kPruneAbove = 2048;

    std::unordered_map<std::string, Host> hosts_;  // its entries stay put
    std::vector<Host*> ready_;                     // those with jobs waiting
    size_t size_ = 0;
};
