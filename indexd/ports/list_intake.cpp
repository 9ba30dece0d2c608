#include "indexd/ports/list_intake.h"

#include "indexd/ports/server_state.h"

namespace {

// Makes room for `bytes` more of `taker`'s list: those above their fair
// share give their newest files.
void MakeRoom(ServerState& state, const std::string& taker, size_t bytes) {
    for (const auto& [giver, owed] : state.lists.givers(taker, bytes)) {
        size_t freed = 0;
        const size_t dropped = state.catalogue.dropNewest(giver, [&, owed = owed](const SharedFile& f) {
            if (freed >= owed) return false;
            freed += ListBudget::Cost(f);
            return true;
        });
        state.lists.giveBack(giver, freed);
        state.repeated.note("list room", "memory: " + giver + " holds more than a fair share of the list memory (" +
                                             std::to_string(state.lists.fairShare() >> 10) + " KiB); its " +
                                             std::to_string(dropped) + " newest files make room for " + taker);
    }
}

}  // namespace

ListIntake TakeBatch(ServerState& state, const std::string& user, const std::string& host,
                     std::vector<SharedFile> files, bool first) {
    ListIntake r;
    r.offered = files.size();
    if (first) state.lists.restart(user, host);
    std::vector<size_t> costs;
    for (size_t i = 0; i < files.size(); ++i) {
        SharedFile& file = files[i];
        // A file listed already is replaced, and gives its room back.
        const std::optional<SharedFile> old = first ? std::nullopt : state.catalogue.find(user, file.file);
        const size_t before = old ? ListBudget::Cost(*old) : 0;
        const size_t cost = ListBudget::Cost(file);
        ListBudget::Fit fit = state.lists.take(user, cost);
        if (fit == ListBudget::Fit::NeedsRoom) {
            size_t rest = 0;
            for (size_t k = i; k < files.size(); ++k) rest += ListBudget::Cost(files[k]);
            MakeRoom(state, user, rest);
            fit = state.lists.take(user, cost);
        }
        if (fit != ListBudget::Fit::Taken) break;
        state.lists.giveBack(user, before);
        costs.push_back(cost - std::min(cost, before));
        if (r.fitting != i) files[r.fitting] = std::move(file);
        ++r.fitting;
    }
    if (r.fitting < files.size())
        state.log("memory: " + user + "'s list is at its share (" + std::to_string(state.lists.ofUser(user) >> 10) +
                  " KiB, a fair share " + std::to_string(state.lists.fairShare() >> 10) + " KiB, " +
                  std::to_string(state.lists.total() >> 20) + " MiB for all lists); " +
                  std::to_string(files.size() - r.fitting) + " files not taken");
    files.resize(r.fitting);
    r.taken = state.catalogue.post(user, std::move(files), first);
    // Files past the per-user limit are new ones at the batch's end: their room goes back.
    for (size_t k = r.taken; k < r.fitting; ++k) state.lists.giveBack(user, costs[k]);
    return r;
}
