#include "indexd/limits/fair_list.h"

#include <map>

std::vector<FileRequest> TakingTurns(const std::vector<FileRequest>& oldestFirst) {
    std::map<std::string, size_t> turnOf;  // requester -> its place in `queues`
    std::vector<std::vector<const FileRequest*>> queues;
    for (const FileRequest& r : oldestFirst) {
        auto [it, added] = turnOf.try_emplace(r.requester, queues.size());
        if (added) queues.emplace_back();
        queues[it->second].push_back(&r);
    }
    std::vector<FileRequest> fair;
    fair.reserve(oldestFirst.size());
    for (size_t round = 0; fair.size() < oldestFirst.size(); ++round)
        for (const auto& queue : queues)
            if (round < queue.size()) fair.push_back(*queue[round]);
    return fair;
}
