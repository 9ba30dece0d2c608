#pragma once
// The session connections that have not logged in: a bounded part of the
// slots, so that silent connections from many addresses cannot keep the
// users out. When that part is full, a newcomer takes the slot of the
// oldest silent connection (one that has sent no login) of the address
// holding the most of them, provided that address then still holds more
// than the newcomer's; failing that, of the oldest silent connection when
// it has been silent for kSilentLong (a client sends its login at once).
// Otherwise the newcomer is put off. A logged-in user is never counted
// here, so never displaced.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

class LoginSlots {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr auto kSilentLong = std::chrono::seconds(2);

    explicit LoginSlots(size_t limit) : limit_(limit) {}

    // The part of the session slots for connections not logged in.
    static size_t For(size_t maxUsers) { return std::max<size_t>(32, maxUsers / 8); }

    size_t limit() const { return limit_; }
    size_t count() const { return entries_.size(); }
    bool full() const { return entries_.size() >= limit_; }

    void enter(uint64_t id, const std::string& host, Clock::time_point now);
    // Its login is under way (a check, or a wait for one): it keeps its slot.
    void loginSent(uint64_t id, bool underWay);
    void leave(uint64_t id);

    // The connection to give way to a newcomer from `host`; nothing when
    // none should.
    std::optional<uint64_t> displaceFor(const std::string& host, Clock::time_point now) const;

private:
    struct Entry {
        std::string host;
        Clock::time_point since;
        bool loginUnderWay = false;
    };
    size_t limit_;
    std::unordered_map<uint64_t, Entry> entries_;
    std::unordered_map<std::string, size_t> silentByHost_;
};
