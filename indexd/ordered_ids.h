#pragma once
// File ids kept in the order results are given (the caller's "before"), in
// chunks of a few hundred so that adding or removing one moves little; a
// search walks them from the front and stops once it has enough.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class OrderedIds {
public:
    using Before = std::function<bool(uint32_t, uint32_t)>;
    explicit OrderedIds(Before before) : before_(std::move(before)) {}

    void insert(uint32_t id) {
        if (chunks_.empty()) chunks_.emplace_back();
        auto& chunk = chunks_[chunkFor(id)];
        chunk.insert(std::lower_bound(chunk.begin(), chunk.end(), id, before_), id);
        ++size_;
        if (chunk.size() >= 2 * kChunk) split(chunkFor(id));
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
        if (chunk.empty()) chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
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
    }

    size_t size() const { return size_; }
    size_t memoryBytes() const {
        size_t bytes = chunks_.capacity() * sizeof(chunks_[0]);
        for (const auto& chunk : chunks_) bytes += chunk.capacity() * sizeof(uint32_t);
        return bytes;
    }

private:
    static constexpr size_t kChunk = 256;

    // The first chunk whose last id is not before this one (the last chunk if none).
    size_t chunkFor(uint32_t id) const {
        size_t lo = 0, hi = chunks_.size() - 1;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (before_(chunks_[mid].back(), id))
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
    }

    Before before_;
    std::vector<std::vector<uint32_t>> chunks_;
    size_t size_ = 0;
};
