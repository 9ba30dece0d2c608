#include "indexd/limits/host_budget.h"

#include <algorithm>

namespace {
// Past this many addresses, the full buckets (which say nothing) are dropped.
constexpr size_t kPruneAbove = 4096;
}  // namespace

HostBudget::Bucket& HostBudget::bucket(const std::string& host, Clock::time_point now) {
    if (buckets_.size() > kPruneAbove) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            const double seconds = std::chrono::duration<double>(now - it->second.at).count();
            it = it->second.level + seconds * rate_ >= cap_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, added] = buckets_.try_emplace(host, Bucket{cap_, now});
    Bucket& b = it->second;
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    if (seconds > 0) b.level = std::min(cap_, b.level + seconds * rate_);
    b.at = now;
    return b;
}

double HostBudget::left(const std::string& host, Clock::time_point now) {
    return bucket(host, now).level;
}

void HostBudget::spend(const std::string& host, double amount, Clock::time_point now) {
    bucket(host, now).level -= amount;
}

HostBudget::Clock::duration HostBudget::untilAvailable(const std::string& host, Clock::time_point now) {
    const double level = left(host, now);
    if (level > 0) return Clock::duration::zero();
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>((-level + 1e-3) / rate_));
}
