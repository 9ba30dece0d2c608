#pragma once
// File ids kept in the order results are given (the caller's "before"), in
// chunks of a few hundred so that adding or removing one moves little; a
// search walks them from the front and stops once it has enough. The last
// id of every chunk and a key of it sit in arrays of their own, so that
// finding a chunk mostly compares keys in one place. A key tells "before"
// of two ids where it can: KeyOrder(a, b) is negative or positive as
// before(a, b) or before(b, a) is true, and 0 where the records must tell.
//
// Each id's chunk is known (its name, which stays while the chunk does),
// and where each chunk stands: a search for the first of some candidates
// in the order reads only the chunks that hold one.
//
// Ids of far-apart records are slow to compare (each one a cache miss), so
// a batch of ids is placed a group at a time: the searches of a group step
// together, each step first asking the caller to fetch (touch) the records
// it will compare, so the misses of the group overlap.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "indexd/index/ask_cache.h"
#include "indexd/index/id_bitmap.h"
#include "indexd/index/side_by_side.h"
#include "indexd/memory/mapped_table.h"
#include "indexd/memory/small_blocks.h"

template <class Before, class KeyOf, class Touch>
class OrderedIds {
public:
    using Key = decltype(std::declval<const KeyOf&>()(uint32_t{}));

    OrderedIds(Before before, KeyOf key, Touch touch)
        : before_(std::move(before)), key_(std::move(key)), touch_(std::move(touch)) {}

    void insert(uint32_t id) {
        if (chunks_.empty()) {
            chunks_.emplace_back();
            lastIds_.push_back(id);
            lastKeys_.push_back(key_(id));
            names_.push_back(newName());
        }
        const size_t c = chunkFor(id);
        auto& chunk = chunks_[c];
        roomForOne(chunk);
        chunk.insert(std::lower_bound(chunk.begin(), chunk.end(), id, before_), id);
        noteChunk(id, c);
        ++size_;
        noteLast(c);
        if (chunk.size() >= 2 * kChunk) split(c);
    }

    // Inserts many ids (the same as one by one, in less time).
    void insert(std::vector<uint32_t> ids) {
        std::sort(ids.begin(), ids.end(), before_);
        size_t from = 0;
        if (chunks_.empty() && !ids.empty()) insert(ids[from++]);
        Place places[kGroup];
        for (; from < ids.size(); from += kGroup) {
            const size_t n = std::min(ids.size() - from, kGroup);
            find(ids.data() + from, n, places);
            // From the last: each goes in before those after it, at the
            // place found for it, and splits wait until all are in.
            for (size_t i = n; i-- > 0;) {
                auto& chunk = chunks_[places[i].chunk];
                roomForOne(chunk);
                chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(places[i].at), ids[from + i]);
                noteChunk(ids[from + i], places[i].chunk);
            }
            size_ += n;
            for (size_t i = n; i-- > 0;) {
                const size_t c = places[i].chunk;
                if (i + 1 < n && places[i + 1].chunk == c) continue;
                noteLast(c);
                if (chunks_[c].size() >= 2 * kChunk) split(c);
            }
        }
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
        chunkOf_[id] = 0;
        --size_;
        afterErase(c);
    }

    // Removes many ids that are here (the same as one by one).
    void erase(const std::vector<uint32_t>& ids) {
        Place places[kGroup];
        for (size_t from = 0; from < ids.size() && !chunks_.empty(); from += kGroup) {
            const size_t n = std::min(ids.size() - from, kGroup);
            find(ids.data() + from, n, places);
            for (size_t i = 0; i < n; ++i)
                if (places[i].at >= chunks_[places[i].chunk].size() ||
                    chunks_[places[i].chunk][places[i].at] != ids[from + i])
                    places[i].chunk = SIZE_MAX;  // not here
            // From the last place to the first, so the places before stay true.
            std::sort(places, places + n, [](const Place& x, const Place& y) {
                return x.chunk != y.chunk ? x.chunk > y.chunk : x.at > y.at;
            });
            for (size_t i = 0; i < n; ++i) {
                const size_t c = places[i].chunk;
                if (c == SIZE_MAX) continue;
                auto& chunk = chunks_[c];
                chunkOf_[chunk[places[i].at]] = 0;
                chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(places[i].at));
                --size_;
                if (i + 1 < n && places[i + 1].chunk == c) continue;
                afterErase(c);
            }
        }
    }

    // Calls each(id) in order until it returns false.
    template <class Each>
    void walk(Each&& each) const {
        for (const auto& chunk : chunks_)
            for (uint32_t id : chunk)
                if (!each(id)) return;
    }

    // Calls each(id) in order for the ids set in `bits` (a bitmap over ids)
    // until it returns false, reading only the chunks that hold one. The
    // candidates' chunks are marked first (read in the order of their ids,
    // one pass along a table) and walked in order; when that walk has read
    // many chunks for few candidates each, the rest of the candidates are put
    // by their chunks, and each chunk's few are put in order among themselves.
    // (`chunksToWalk` chunks at least, more for many candidates.)
    template <class Each>
    void walkAmong(const std::vector<uint64_t>& bits, size_t chunksToWalk, Each&& each) const {
        std::vector<uint64_t> marked((chunks_.size() + 63) / 64);
        size_t candidates = 0;
        forEachPlaced(bits, [&](uint32_t c, uint32_t) {
            marked[c / 64] |= uint64_t(1) << (c % 64);
            ++candidates;
        });
        const size_t mostToWalk = std::max(chunksToWalk, candidates / 64);
        size_t walked = 0;
        for (size_t w = 0; w < marked.size(); ++w)
            for (uint64_t word = marked[w]; word; word &= word - 1) {
                const size_t c = w * 64 + static_cast<size_t>(__builtin_ctzll(word));
                if (++walked > mostToWalk) return inChunksFrom(c, bits, each);
                for (uint32_t id : chunks_[c])
                    if (HasBit(bits, id) && !each(id)) return;
            }
    }

    // Replaces every id by map(id), keeping the order.
    // (The chunks are shared out among a few threads: each id is in one.)
    template <class Map>
    void renumber(Map&& map) {
        std::mutex counted;
        uint32_t most = 0;
        auto sizeOf = [this](size_t c) { return chunks_[c].size(); };
        SideBySide(chunks_.size(), sizeOf, [&](size_t from, size_t to) {
            uint32_t mostHere = 0;
            for (size_t c = from; c < to; ++c)
                for (uint32_t& id : chunks_[c]) mostHere = std::max(mostHere, id = map(id));
            const std::lock_guard<std::mutex> lock(counted);
            most = std::max(most, mostHere);
        });
        for (uint32_t& id : lastIds_) id = map(id);
        chunkOf_.resize(0);
        chunkOf_.resize(chunks_.empty() ? 0 : size_t{most} + 1);
        SideBySide(chunks_.size(), sizeOf, [&](size_t from, size_t to) {
            for (size_t c = from; c < to; ++c)
                for (uint32_t id : chunks_[c]) chunkOf_[id] = names_[c] + 1;
        });
    }

    size_t size() const { return size_; }

private:
    // A chunk holds kChunk to 2 * kChunk - 1 ids. Each split moves the
    // tables of every chunk after it: at ten million files 384 split less
    // often than 256 for a step more in each chunk, and took a batch a few
    // percent faster (three binaries at once, the cores rotated).
    static constexpr size_t kChunk = 384;
    // Searches that step together: at ten million files, with a record a
    // cache line, 24 do a little better than 20 or 32 (more misses at once
    // than the core can wait for cost more than they overlap), and much
    // better than 12.
    static constexpr size_t kGroup = 24;
    // Choosing a chunk, the steps over ranges of more chunks than this read
    // the few keys (about one in this many) that every search reads.
    static constexpr size_t kCachedSteps = 256;

    using Chunk = std::vector<uint32_t, SmallBlocks<uint32_t>>;

    // A full chunk grows to the next size of block (a quarter more or less),
    // not to twice its size: a chunk is half full after a split, and grown
    // by doubling, chunks kept a quarter of their room unused (a byte a file).
    static void roomForOne(Chunk& chunk) {
        if (chunk.size() < chunk.capacity()) return;
        chunk.reserve(SmallBlockPool::BlockBytes((chunk.size() + 1) * sizeof(uint32_t)) / sizeof(uint32_t));
    }

    // A chunk that lost ids: gone when empty, else its last id noted again.
    void afterErase(size_t c) {
        if (chunks_[c].empty()) {
            chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
            lastIds_.erase(lastIds_.begin() + static_cast<std::ptrdiff_t>(c));
            lastKeys_.erase(lastKeys_.begin() + static_cast<std::ptrdiff_t>(c));
            freeNames_.push_back(names_[c]);
            names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(c));
            placesStale_ = true;
        } else {
            noteLast(c);
        }
    }
    uint32_t newName() {
        placesStale_ = true;
        if (freeNames_.empty()) return nextName_++;
        const uint32_t name = freeNames_.back();
        freeNames_.pop_back();
        return name;
    }
    void noteChunk(uint32_t id, size_t c) {
        if (id >= chunkOf_.size()) chunkOf_.resize(std::max<size_t>(size_t{id} + 1, chunkOf_.size() * 2));
        chunkOf_[id] = names_[c] + 1;
    }
    void noteLast(size_t c) {
        lastIds_[c] = chunks_[c].back();
        lastKeys_[c] = key_(lastIds_[c]);
    }

    // The first chunk whose last id is not before this one (the last chunk if none).
    size_t chunkFor(uint32_t id) const {
        const Key key = key_(id);
        size_t lo = 0, hi = chunks_.size() - 1;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            const int told = KeyOrder(lastKeys_[mid], key);
            const bool lastBefore = told != 0 ? told < 0 : before_(lastIds_[mid], id);
            if (lastBefore)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    struct Place {
        size_t chunk, at;  // where the id is or would go: chunkFor, then lower_bound in it
    };

    // Calls each(chunk, id) for the ids set in bits that are here, in the
    // order of the ids.
    template <class Each>
    void forEachPlaced(const std::vector<uint64_t>& bits, Each&& each) const {
        if (placesStale_) {
            placeOf_.assign(nextName_, 0);
            for (size_t c = 0; c < names_.size(); ++c) placeOf_[names_[c]] = static_cast<uint32_t>(c);
            placesStale_ = false;
        }
        // An id's entry is mostly a cache miss of its own: the entries of a
        // run of ids are asked for together, then read.
        constexpr size_t kRun = 64;
        uint32_t run[kRun];
        size_t inRun = 0;
        auto flush = [&] {
            for (size_t i = 0; i < inRun; ++i)
                if (const uint32_t name = chunkOf_[run[i]]) each(placeOf_[name - 1], run[i]);
            inRun = 0;
        };
        const size_t words = std::min(bits.size(), (chunkOf_.size() + 63) / 64);
        for (size_t w = 0; w < words; ++w)
            for (uint64_t word = bits[w]; word; word &= word - 1) {
                const size_t id = w * 64 + static_cast<size_t>(__builtin_ctzll(word));
                if (id >= chunkOf_.size()) break;
                __builtin_prefetch(&chunkOf_[id]);
                run[inRun++] = static_cast<uint32_t>(id);
                if (inRun == kRun) flush();
            }
        flush();
    }

    // walkAmong from chunk `from` on, with the candidates put by their chunks.
    template <class Each>
    void inChunksFrom(size_t from, const std::vector<uint64_t>& bits, Each&& each) const {
        struct Placed {
            uint32_t chunk, id;
        };
        std::vector<Placed> placed;
        std::vector<uint32_t> firstOf(chunks_.size() + 1);  // counts, then where each chunk's begin
        forEachPlaced(bits, [&](uint32_t c, uint32_t id) {
            if (c < from) return;
            placed.push_back({c, id});
            ++firstOf[c + 1];
        });
        for (size_t c = from; c < chunks_.size(); ++c) firstOf[c + 1] += firstOf[c];
        std::vector<uint32_t> byChunk(placed.size());
        {
            std::vector<uint32_t> next(firstOf.begin(), firstOf.end() - 1);
            for (const Placed& p : placed) byChunk[next[p.chunk]++] = p.id;
        }
        for (size_t c = from; c < chunks_.size(); ++c) {
            const uint32_t begin = firstOf[c], end = firstOf[c + 1];
            if (begin == end) continue;
            const auto& chunk = chunks_[c];
            if ((end - begin) * 16 >= chunk.size()) {  // many here: the chunk is walked
                for (uint32_t id : chunk)
                    if (HasBit(bits, id) && !each(id)) return;
                continue;
            }
            std::sort(byChunk.begin() + begin, byChunk.begin() + end, before_);
            for (uint32_t i = begin; i < end; ++i)
                if (!each(byChunk[i])) return;
        }
    }

    // The places of ids[0, n), found side by side: a step of each search at a
    // time, each first asking the cache for what its next comparison reads
    // (a chunk's key, a record), so the cache misses of the group overlap.
    // The first steps of choosing a chunk read the few keys every search
    // reads, which stay cached: those are taken at once.
    void find(const uint32_t* ids, size_t n, Place* places) {
        struct Search {
            Key key;
            bool inChunk;   // else still choosing the chunk
            bool byRecord;  // the keys at mid were equal: the records tell
            size_t lo, hi;
            uint32_t other;  // the id it compares next
        };
        Search searches[kGroup];
        auto askKey = [&](size_t c) {  // a key may lie across two lines
            const char* key = reinterpret_cast<const char*>(&lastKeys_[c]);
            AskCache(key);
            AskCache(key + sizeof(Key) - 1);
        };
        // Takes the steps that read cached keys, then asks for what the
        // next step reads; false once the place is found.
        auto settle = [&](Search& s) {
            if (!s.inChunk) {
                while (s.hi - s.lo > kCachedSteps) {
                    const size_t mid = (s.lo + s.hi) / 2;
                    const int told = KeyOrder(lastKeys_[mid], s.key);
                    if (told == 0) break;
                    if (told < 0)
                        s.lo = mid + 1;
                    else
                        s.hi = mid;
                }
                if (s.lo < s.hi) {
                    askKey((s.lo + s.hi) / 2);
                    if (s.hi - s.lo <= 2) {
                        AskCache(&chunks_[s.lo]);
                        AskCache(&chunks_[s.hi]);
                    }
                    return true;
                }
                s.inChunk = true;
                places[&s - searches].chunk = s.lo;
                s.hi = chunks_[s.lo].size();
                s.lo = 0;
            }
            if (s.lo >= s.hi) return false;
            __builtin_prefetch(&chunks_[places[&s - searches].chunk][(s.lo + s.hi) / 2]);
            return true;
        };
        size_t active = 0;
        for (size_t i = 0; i < n; ++i) {
            searches[i] = {key_(ids[i]), false, false, 0, chunks_.size() - 1, 0};
            active += settle(searches[i]);
        }
        while (active > 0) {
            for (size_t i = 0; i < n; ++i) {
                Search& s = searches[i];
                if (s.lo >= s.hi) continue;
                const size_t mid = (s.lo + s.hi) / 2;
                // (What the step after reads is asked for as soon as this
                // step is taken, in settle: asking for both halves' middles
                // ahead wastes half of those lines, which costs more.)
                if (s.inChunk) {
                    s.other = chunks_[places[i].chunk][mid];
                    touch_(s.other);
                }
            }
            active = 0;
            for (size_t i = 0; i < n; ++i) {
                Search& s = searches[i];
                if (s.lo >= s.hi) continue;
                const size_t mid = (s.lo + s.hi) / 2;
                bool otherBefore;
                if (s.inChunk || s.byRecord) {
                    otherBefore = before_(s.other, ids[i]);
                    s.byRecord = false;
                } else if (const int told = KeyOrder(lastKeys_[mid], s.key)) {
                    otherBefore = told < 0;
                } else {
                    s.byRecord = true;
                    s.other = lastIds_[mid];
                    touch_(s.other);
                    ++active;
                    continue;
                }
                if (otherBefore)
                    s.lo = mid + 1;
                else
                    s.hi = mid;
                active += settle(s);
            }
        }
        for (size_t i = 0; i < n; ++i) places[i].at = searches[i].lo;
    }

    void split(size_t c) {
        auto& chunk = chunks_[c];
        Chunk upper(chunk.begin() + static_cast<std::ptrdiff_t>(kChunk), chunk.end());
        chunk.resize(kChunk);
        chunk.shrink_to_fit();
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(upper));
        lastIds_.insert(lastIds_.begin() + static_cast<std::ptrdiff_t>(c) + 1, 0);
        lastKeys_.insert(lastKeys_.begin() + static_cast<std::ptrdiff_t>(c) + 1, Key{});
        names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(c) + 1, newName());
        for (uint32_t id : chunks_[c + 1]) noteChunk(id, c + 1);
        noteLast(c);
        noteLast(c + 1);
    }

    Before before_;
    KeyOf key_;
    Touch touch_;
    // (The tables every placing reads, at random, in large pages.)
    std::vector<Chunk, IndexTablePages<Chunk>> chunks_;
    std::vector<uint32_t, IndexTablePages<uint32_t>> lastIds_;
    std::vector<Key, IndexTablePages<Key>> lastKeys_;
    std::vector<uint32_t> names_;  // of each chunk, in order
    std::vector<uint32_t> freeNames_;
    uint32_t nextName_ = 0;
    MappedTable<uint32_t> chunkOf_;          // by id: the name of its chunk + 1; 0 when not here
    mutable std::vector<uint32_t> placeOf_;  // by name: where the chunk stands, made again when stale
    mutable bool placesStale_ = true;
    size_t size_ = 0;
};
