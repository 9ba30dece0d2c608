#pragma once
// The memory that the shared-file lists may take: per user, per address the
// users log in from, and in total. A batch takes what fits; the rest of it
// is not taken.

#include <cstddef>
#include <string>
#include <unordered_map>

struct SharedFile;

class ListBudget {
public:
    ListBudget(size_t total, size_t perUser, size_t perHost) : total_(total), perUser_(perUser), perHost_(perHost) {}

    // About what one file takes in memory.
    static size_t Cost(const SharedFile& file);

    // The user's list starts afresh (a login's first batch), from `host`.
    void restart(const std::string& user, const std::string& host);
    // Counts `bytes` more for the user when they fit; false when they do not.
    bool take(const std::string& user, size_t bytes);
    // A file replaced by a newer one gives its bytes back.
    void giveBack(const std::string& user, size_t bytes);
    void loggedOut(const std::string& user);

    size_t total() const { return used_; }
    size_t ofUser(const std::string& user) const;

private:
    struct Share {
        std::string host;
        size_t bytes = 0;
    };
    size_t total_, perUser_, perHost_;
    size_t used_ = 0;
    std::unordered_map<std::string, Share> users_;
    std::unordered_map<std::string, size_t> hosts_;
};
