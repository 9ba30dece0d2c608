#include "indexd/index/file_list.h"

size_t FileList::RoomFor(size_t words) {
    // The blocks' sizes step four times a doubling, so a list keeps at most
    // a fifth of its room unused where one that doubled would keep up to
    // half; past the pooled blocks, a quarter more each time.
    const size_t bytes = words * sizeof(uint32_t);
    if (bytes > SmallBlockPool::kMost) return words + words / 4;
    return SmallBlockPool::BlockBytes(bytes) / sizeof(uint32_t);
}

void FileList::append(uint32_t id) {
    if (isBitmap()) {
        if (BitmapWords(id) <= PackedWords(size_t{size_} + 1, id)) return appendToBitmap(id);
        // Sparse again: the smaller of the other forms.
        reform(PackedWords(size_, last()) < size_ ? kPacked : 0);
        return append(id);
    }
    if (isPacked()) {
        appendPacked(id);
    } else {
        if (size_ == capacity_) reserve(RoomAfter(capacity_));
        push_back(id);
    }
    const uint32_t form = FormFor(size_, id);
    if (form == kBitmap || (form == kPacked && holdsIds())) reform(form);
}

void FileList::appendToBitmap(uint32_t id) {
    const size_t word = size_t{id} / 32 + 1;
    uint32_t* bits = held_.block;
    const uint32_t used = bits[0];
    if (word >= room()) {
        const size_t grown = std::max(word + 1, RoomAfter(room()));
        uint32_t* block = SmallBlocks<uint32_t>().allocate(grown);
        std::memcpy(block, bits, (size_t{used} + 1) * sizeof(uint32_t));
        release();
        held_.block = bits = block;
        capacity_ = static_cast<uint32_t>(grown) | kBitmap;
    }
    if (word > used) {
        std::fill(bits + used + 1, bits + word + 1, 0u);
        bits[0] = static_cast<uint32_t>(word);
    }
    bits[word] |= uint32_t(1) << (id % 32);
    ++size_;
}

void FileList::roomForPacked(uint32_t id) {
    const size_t needed = PackedWords(size_t{size_} + 1, std::max(id, last()));
    if (needed <= room()) return;
    const size_t grown = std::max(needed, RoomAfter(room()));
    uint32_t* moved = SmallBlocks<uint32_t>().allocate(grown);
    std::memcpy(moved, held_.block, PackedWords(size_, last()) * sizeof(uint32_t));
    release();
    held_.block = moved;
    capacity_ = static_cast<uint32_t>(grown) | kPacked;
}

void FileList::appendPacked(uint32_t id) {
    roomForPacked(id);
    uint32_t* block = held_.block;
    const uint32_t highs = block[0], high = id >> 16;
    if (high >= highs) {
        // The low halves move up by the counts of the new high halves.
        const uint32_t added = high + 1 - highs;
        std::memmove(block + 1 + highs + added, block + 1 + highs, (size_t{size_} + 1) / 2 * sizeof(uint32_t));
        for (uint32_t h = highs; h <= high; ++h) block[1 + h] = size_;
        block[0] = high + 1;
    }
    LowsOf(block)[size_] = static_cast<uint16_t>(id & 0xffff);
    block[block[0]] = size_ + 1;
    ++size_;
}

void FileList::reform(uint32_t flags) {
    thread_local std::vector<uint32_t> ids;
    ids.clear();
    appendTo(ids);
    build(ids, flags);
}

uint32_t FileList::FormFor(size_t n, uint32_t last) {
    if (n >= kLeastForBitmap && BitmapWords(last) * 4 <= n) return kBitmap;
    if (n >= 16 && PackedWords(n, last) * 4 <= n * 3) return kPacked;
    return 0;
}

void FileList::renumber(const std::vector<uint32_t>& newId) {
    auto kept = [&newId](uint32_t id) { return id < newId.size() && newId[id] != UINT32_MAX; };
    if (holdsIds()) {  // in place: a new id is never above the old one
        size_t out = 0;
        for (uint32_t id : *this)
            if (kept(id)) data()[out++] = newId[id];
        resize(out);
        if (capacity() > 2 * out + 16) shrink_to_fit();
        return;
    }
    thread_local std::vector<uint32_t> ids;
    ids.clear();
    forEach([&](uint32_t id) {
        if (kept(id)) ids.push_back(newId[id]);
    });
    if (ids.size() <= kInPlace) {
        release();
        std::copy(ids.begin(), ids.end(), held_.ids);
        size_ = static_cast<uint32_t>(ids.size());
        return;
    }
    size_ = static_cast<uint32_t>(ids.size());
    build(ids, FormFor(ids.size(), ids.back()));
}

void FileList::build(const std::vector<uint32_t>& ids, uint32_t flags) {
    const uint32_t last = ids.back();
    const size_t n = ids.size();
    const size_t words = flags == kBitmap ? BitmapWords(last) : flags == kPacked ? PackedWords(n, last) : n;
    const size_t room = RoomFor(words);
    uint32_t* block = SmallBlocks<uint32_t>().allocate(room);
    if (flags == kBitmap) {
        std::fill(block, block + words, 0u);
        block[0] = static_cast<uint32_t>(words - 1);
        for (uint32_t id : ids) block[id / 32 + 1] |= uint32_t(1) << (id % 32);
    } else if (flags == kPacked) {
        const uint32_t highs = (last >> 16) + 1;
        std::fill(block, block + 1 + highs, 0u);
        block[0] = highs;
        Low* lows = LowsOf(block);
        for (size_t i = 0; i < n; ++i) {
            lows[i] = static_cast<uint16_t>(ids[i] & 0xffff);
            ++block[1 + (ids[i] >> 16)];
        }
        for (uint32_t h = 1; h < highs; ++h) block[1 + h] += block[h];  // counts to ends
    } else {
        std::copy(ids.begin(), ids.end(), block);
    }
    release();
    held_.block = block;
    capacity_ = static_cast<uint32_t>(room) | flags;
}

void FileList::markInto(std::vector<uint64_t>& bits) const {
    auto set = [&bits](uint32_t id) { bits[id / 64] |= uint64_t(1) << (id % 64); };
    if (holdsIds()) {
        for (uint32_t id : *this) set(id);
        return;
    }
    if (isPacked()) {
        forEach(set);
        return;
    }
    const uint32_t* own = held_.block;
    for (uint32_t w = 1; w <= own[0]; ++w)
        if (own[w]) bits[(w - 1) / 2] |= uint64_t(own[w]) << (32 * ((w - 1) % 2));
}

void FileList::appendTo(std::vector<uint32_t>& ids) const {
    if (holdsIds()) {
        ids.insert(ids.end(), begin(), end());
        return;
    }
    const size_t at = ids.size();
    ids.resize(at + size_);
    uint32_t* out = ids.data() + at;
    forEach([&out](uint32_t id) { *out++ = id; });
}

void FileList::insert(uint32_t id) {
    if (empty() || id > last()) return append(id);
    if (holdsIds()) {
        const auto at = static_cast<size_t>(std::lower_bound(begin(), end(), id) - begin());
        if (data()[at] == id) return;
        if (size_ == capacity_) reserve(RoomAfter(capacity_));
        std::copy_backward(begin() + at, end(), end() + 1);
        data()[at] = id;
        ++size_;
        return;
    }
    if (isBitmap()) {  // (a bit below the last one's)
        uint32_t& word = held_.block[id / 32 + 1];
        const uint32_t bit = uint32_t(1) << (id % 32);
        size_ += !(word & bit);
        word |= bit;
        return;
    }
    // Packed: below the last id, so among the high halves there are.
    const uint32_t high = id >> 16;
    const auto low = static_cast<uint16_t>(id & 0xffff);
    const uint32_t* ends = held_.block + 1;
    const Low* lows = LowsOf(held_.block);
    const uint32_t from = high ? ends[high - 1] : 0;
    const auto at = static_cast<uint32_t>(std::lower_bound(lows + from, lows + ends[high], low) - lows);
    if (at < ends[high] && lows[at] == low) return;
    roomForPacked(id);
    uint32_t* block = held_.block;
    Low* moved = LowsOf(block);
    std::memmove(moved + at + 1, moved + at, (size_ - at) * sizeof(uint16_t));
    moved[at] = low;
    for (uint32_t h = high; h < block[0]; ++h) ++block[1 + h];
    ++size_;
}

void FileList::keepHeld(std::vector<uint32_t>& ids) const {
    size_t kept = 0;
    if (holdsIds()) {
        // Each found from where the last one was, the rest cut once this list ends.
        const uint32_t* from = begin();
        for (uint32_t id : ids) {
            from = std::lower_bound(from, end(), id);
            if (from == end()) break;
            if (*from == id) ids[kept++] = id;
        }
    } else if (isPacked()) {
        // The same within the ids of each high half.
        const uint32_t* block = held_.block;
        const Low* lows = LowsOf(block);
        uint32_t high = UINT32_MAX, from = 0, to = 0;
        for (uint32_t id : ids) {
            if (id >> 16 != high) {
                high = id >> 16;
                if (high >= block[0]) break;
                from = high ? block[high] : 0;
                to = block[1 + high];
            }
            from = static_cast<uint32_t>(std::lower_bound(lows + from, lows + to, uint16_t(id & 0xffff)) - lows);
            if (from < to && lows[from] == (id & 0xffff)) ids[kept++] = id;
        }
    } else {
        const uint32_t* bits = held_.block;
        for (uint32_t id : ids)
            if (id / 32 + 1 <= bits[0] && (bits[id / 32 + 1] >> (id % 32) & 1)) ids[kept++] = id;
    }
    ids.resize(kept);
}
