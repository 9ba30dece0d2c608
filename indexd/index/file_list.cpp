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
    const size_t word = size_t{id} / 32 + 1;  // where its bit goes, in a bitmap
    if (isBitmap()) {
        if (word > size_t{size_} + 1) {  // the bitmap would be larger than the ids
            toIds();
            return append(id);
        }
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
        return;
    }
    if (size_ == capacity_) reserve(RoomAfter(capacity_));
    push_back(id);
    if (size_ >= kLeastForBitmap && (word + 1) * 4 <= size_) toBitmap();
}

void FileList::toBitmap() {
    const size_t words = size_t{back()} / 32 + 1;
    const size_t room = RoomFor(words + 1);
    uint32_t* bits = SmallBlocks<uint32_t>().allocate(room);
    std::fill(bits, bits + words + 1, 0u);
    bits[0] = static_cast<uint32_t>(words);
    for (uint32_t id : *this) bits[id / 32 + 1] |= uint32_t(1) << (id % 32);
    release();
    held_.block = bits;
    capacity_ = static_cast<uint32_t>(room) | kBitmap;
}

void FileList::toIds() {
    const size_t room = RoomFor(size_t{size_} + 1);
    uint32_t* ids = SmallBlocks<uint32_t>().allocate(room);
    size_t k = 0;
    forEach([&](uint32_t id) { ids[k++] = id; });
    release();
    held_.block = ids;
    capacity_ = static_cast<uint32_t>(room);
}

void FileList::markInto(std::vector<uint64_t>& bits) const {
    if (!isBitmap()) {
        for (uint32_t id : *this) bits[id / 64] |= uint64_t(1) << (id % 64);
        return;
    }
    const uint32_t* own = held_.block;
    for (uint32_t w = 1; w <= own[0]; ++w)
        if (own[w]) bits[(w - 1) / 2] |= uint64_t(own[w]) << (32 * ((w - 1) % 2));
}

void FileList::appendTo(std::vector<uint32_t>& ids) const {
    if (!isBitmap()) {
        ids.insert(ids.end(), begin(), end());
        return;
    }
    ids.reserve(ids.size() + size_);
    forEach([&](uint32_t id) { ids.push_back(id); });
}
