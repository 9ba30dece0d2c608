#pragma once
// The memory that the shared-file lists may take: per user, per address the
// users log in from, and in total. Every user online may count on a fair
// share of the total (the total over the users online): while memory is
// short, a user within its share gets room from those above theirs, the
// largest holder first, none below its own share. A batch takes what fits;
// the rest of it is not taken.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct SharedFile;

class ListBudget {
public:
    ListBudget(size_t total, size_t perUser, size_t perHost) : total_(total), perUser_(perUser), perHost_(perHost) {}

    // About what one file takes in memory.
    static size_t Cost(const SharedFile& file);

    // The user's list starts afresh (a login's first batch), from `host`.
    void restart(const std::string& user, const std::string& host);
    enum class Fit {
        Taken,      // counted for the user
        NeedsRoom,  // within the user's fair share, but others hold the memory: see givers()
        Refused,    // over the user's share, its cap or its address's
    };
    // Counts `bytes` more for the user when they fit.
    Fit take(const std::string& user, size_t bytes);
    // Who gives way so that `taker` gets up to `bytes` more (no more than
    // its fair share allows): the users above their share, the largest
    // first, each at most down to the share; what each is to give. The
    // bytes come back through giveBack as their files go.
    std::vector<std::pair<std::string, size_t>> givers(const std::string& taker, size_t bytes) const;
    size_t fairShare() const { return total_ / (users_.empty() ? 1 : users_.size()); }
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
