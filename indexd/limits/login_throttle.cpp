#include "indexd/limits/login_throttle.h"

#include <algorithm>

LoginThrottle::Clock::duration LoginThrottle::Wait(const Failures& f, int free, Clock::time_point now) {
    if (f.count < free) return Clock::duration::zero();
    const int doublings = std::min(f.count - free, 10);
    const Clock::duration wait = std::chrono::seconds(1) * (1 << doublings);
    const Clock::time_point until = f.last + wait;
    return until > now ? until - now : Clock::duration::zero();
}

void LoginThrottle::forgetOld(Clock::time_point now) {
    if (now - lastSweep_ < std::chrono::minutes(1)) return;
    lastSweep_ = now;
    for (auto* table : {&hosts_, &accounts_})
        for (auto it = table->begin(); it != table->end();)
            it = now - it->second.last > kMemory ? table->erase(it) : std::next(it);
}

LoginThrottle::Clock::time_point LoginThrottle::allowedAt(const std::string& host, const std::string& account,
                                                          bool knownHost, Clock::time_point now) {
    forgetOld(now);
    Clock::duration wait = Clock::duration::zero();
    // The wait doubles with each failure; an attempt that would wait
    // longer than kLongestWait is put off, so a host that keeps guessing
    // gets one guess per ever longer pause.
    if (auto h = hosts_.find(host); h != hosts_.end()) wait = std::max(wait, Wait(h->second, kFreeHostFailures, now));
    if (auto a = accounts_.find(account); a != accounts_.end() && !knownHost)
        wait = std::max(wait, Wait(a->second, kFreeAccountFailures, now));
    if (wait > kLongestWait) return Clock::time_point::max();
    return now + wait;
}

bool LoginThrottle::startCheck(const std::string& host) {
    size_t& n = checking_[host];
    if (n >= kChecksPerHost) return false;
    ++n;
    return true;
}

void LoginThrottle::finished(const std::string& host, const std::string& account, Outcome outcome,
                             Clock::time_point now) {
    if (auto it = checking_.find(host); it != checking_.end() && --it->second == 0) checking_.erase(it);
    if (outcome == Outcome::NoCheck) return;
    if (outcome == Outcome::Matched) {
        hosts_.erase(host);
        return;
    }
    for (Failures* f : {&hosts_[host], &accounts_[account]}) {
        ++f->count;
        f->last = now;
    }
}

void LoginThrottle::heardFailures(const std::string& account, int count, Clock::time_point last) {
    Failures& f = accounts_[account];
    if (count <= f.count) return;
    f.count = count;
    f.last = std::max(f.last, last);
}
