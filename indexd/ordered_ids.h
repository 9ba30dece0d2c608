#pragma once
// File ids kept in the order results are given (the caller's "before"), in
// chunks of a few hundred so that adding or removing one moves little; a
// search walks them from the front and stops once it has enough. The last
// id of every chunk and a key of it (a number that orders as "before" does
// wherever two keys differ) sit in arrays of their own, so that finding a
// chunk mostly compares numbers in one place.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class OrderedIds {
public:
    using Before = std::function<bool(uint32_t, uint32_t)>;
    using Key = std::function<uint64_t(uint32_t)>;
    OrderedIds(Before before, Key key) : before_(std::move(before)), key_(std::move(key)) {}

    void insert(uint32_t id) {
        if (chunks_.empty()) {
            chunks_.emplace_back();
            lastIds_.push_back(id);
            lastKeys_.push_back(key_(id));
        }
        const size_t c = chunkFor(id);
        auto& chunk = chunks_[c];
        chunk.insert(std::lower_bound(chunk.begin(), chunk.end(), id, before_), id);
        ++size_;
        noteLast(c);
        if (chunk.size() >= 2 * kChunk) split(c);
    }

    // Removes an id that is here; the order of the ids must be as when it came.
    void erase(uint32_t id) {
        if (chunks_.empty()) return;
        const size_t c = chunkFor(id);
        auto& chunk = chunks_[c];
        auto it = std::lower_bound(chunk.begin(), chunk.end(), id, before_);
        while (it != chunk.end() && *it != id) ++it;
        if (it == chunk.end()) return;
        chunk.erase(it);
        --size_;
        if (chunk.empty()) {
            chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
            lastIds_.erase(lastIds_.begin() + static_cast<std::ptrdiff_t>(c));
            lastKeys_.erase(lastKeys_.begin() + static_cast<std::ptrdiff_t>(c));
        } else {
            noteLast(c);
        }
    }

    // Calls each(id) in order until it returns false.
    template <class Each>
    void walk(Each&& each) const {
        for (const auto& chunk : chunks_)
            for (uint32_t id : chunk)
                if (!each(id)) return;
    }

    // Replaces every id by map(id), keeping the order.
    template <class Map>
    void renumber(Map&& map) {
        for (auto& chunk : chunks_)
            for (uint32_t& id : chunk) id = map(id);
        for (uint32_t& id : lastIds_) id = map(id);
    }

    size_t size() const { return size_; }

private:
    static constexpr size_t kChunk = 256;

    void noteLast(size_t c) {
        lastIds_[c] = chunks_[c].back();
        lastKeys_[c] = key_(lastIds_[c]);
    }

    // The first chunk whose last id is not before this one (the last chunk if none).
    size_t chunkFor(uint32_t id) const {
        const uint64_t key = key_(id);
        size_t lo = 0, hi = chunks_.size() - 1;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            const bool lastBefore = lastKeys_[mid] != key ? lastKeys_[mid] < key : before_(lastIds_[mid], id);
            if (lastBefore)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
    void split(size_t c) {
        auto& chunk = chunks_[c];
        std::vector<uint32_t> upper(chunk.begin() + static_cast<std::ptrdiff_t>(kChunk), chunk.end());
        chunk.resize(kChunk);
        chunk.shrink_to_fit();
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(upper));
        lastIds_.insert(lastIds_.begin() + static_cast<std::ptrdiff_t>(c) + 1, 0);
        lastKeys_.insert(lastKeys_.begin() + static_cast<std::ptrdiff_t>(c) + 1, 0);
        noteLast(c);
        noteLast(c + 1);
    }

    Before before_;
    Key key_;
    std::vector<std::vector<uint32_t>> chunks_;
    std::vector<uint32_t> lastIds_;
    std::vector<uint64_t> lastKeys_;
    size_t size_ = 0;
};
