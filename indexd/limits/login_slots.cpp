#include "indexd/limits/login_slots.h"

void LoginSlots::enter(uint64_t id, const std::string& host, Clock::time_point now) {
    auto [it, added] = entries_.try_emplace(id, Entry{host, now, false});
    if (added) ++silentByHost_[host];
}

void LoginSlots::loginSent(uint64_t id, bool underWay) {
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.loginUnderWay == underWay) return;
    it->second.loginUnderWay = underWay;
    if (underWay) {
        auto h = silentByHost_.find(it->second.host);
        if (h != silentByHost_.end() && --h->second == 0) silentByHost_.erase(h);
    } else {
        ++silentByHost_[it->second.host];
    }
}

void LoginSlots::leave(uint64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    if (!it->second.loginUnderWay) {
        auto h = silentByHost_.find(it->second.host);
        if (h != silentByHost_.end() && --h->second == 0) silentByHost_.erase(h);
    }
    entries_.erase(it);
}

std::optional<uint64_t> LoginSlots::displaceFor(const std::string& host, Clock::time_point now) const {
    const std::string* top = nullptr;
    size_t most = 0;
    for (const auto& [h, n] : silentByHost_)
        if (n > most) {
            top = &h;
            most = n;
        }
    if (!top) return std::nullopt;
    auto own = silentByHost_.find(host);
    const size_t newcomer = (own == silentByHost_.end() ? 0 : own->second) + 1;
    // The oldest silent one of the top address, or of all.
    const bool fromTop = most > newcomer;
    std::optional<uint64_t> oldest;
    Clock::time_point since = Clock::time_point::max();
    for (const auto& [id, e] : entries_)
        if (!e.loginUnderWay && (!fromTop || e.host == *top) && e.since < since) {
            oldest = id;
            since = e.since;
        }
    if (!fromTop && (!oldest || now - since < kSilentLong)) return std::nullopt;
    return oldest;
}
