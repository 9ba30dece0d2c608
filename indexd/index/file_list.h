#pragma once
// The ids of one term's files, ascending: sixteen bytes where a vector takes
// twenty-four, and the ids of a list of one or two held in them, no block
// at all. At millions of distinct titles half the terms have one or two
// files (a rare word, a song's own word), and their blocks and vectors were
// some twelve bytes a file. Longer lists live in SmallBlocks' blocks.
//
// A list appended to (append) takes the smallest of three forms as it
// grows: its ids; once they are some dozens, packed (the low halves of the
// ids, two bytes each, by the high half they share: a list of many files
// spread over the ids costs half); and once they are more than an eighth
// of the ids up to its last, a bitmap over those (the commonest words are
// in a good share of all files, and marking their files is then a copy of
// words). A bitmap turns back into the packed form once it is larger. Any
// form is read through forEach, forEachFrom, markInto and appendTo; the
// rest (begin, end, data, resize, ...) reads and changes plain ids only.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "indexd/memory/small_blocks.h"

class FileList {
public:
    FileList() = default;
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;
    FileList(FileList&& other) noexcept { take(other); }
    FileList& operator=(FileList&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~FileList() { release(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool isBitmap() const { return capacity_ & kBitmap; }
    bool isPacked() const { return capacity_ & kPacked; }
    // Whether the ids are held as they are (begin, end, ... read them).
    bool holdsIds() const { return !(capacity_ & (kBitmap | kPacked)); }

    // Appends an id above every one held (in any form), the room growing by
    // a step of the blocks' sizes.
    void append(uint32_t id);
    // The highest id held (the list is not empty).
    uint32_t last() const {
        if (isBitmap()) return LastOfBitmap(held_.block);
        if (isPacked()) return (held_.block[0] - 1) << 16 | LowsOf(held_.block)[size_ - 1];
        return data()[size_ - 1];
    }
    // Where the next id appended goes: a caller appending to many lists asks
    // the cache for it ahead, after the list's first word (head), which
    // says where a packed list's or a bitmap's end is.
    const void* head() const { return inPlace() ? static_cast<const void*>(this) : held_.block; }
    const void* tail() const {
        if (isBitmap()) return held_.block + held_.block[0];
        if (isPacked()) return LowsOf(held_.block) + size_;
        return data() + size_;
    }

    // Calls each(id) for the ids, ascending.
    template <class Each>
    void forEach(Each&& each) const;
    // The same for the ids from `from` on: the ids are found from the last
    // one back, so that few new ones at the end of a long list are found at
    // once.
    template <class Each>
    void forEachFrom(uint32_t from, Each&& each) const;
    // Sets the ids' bits in a bitmap of 64 to a word (with room for every id).
    void markInto(std::vector<uint64_t>& bits) const;
    // Appends the ids to a vector.
    void appendTo(std::vector<uint32_t>& ids) const;
    // Renumbers the ids: newId[old] is the new id (in the same order as the
    // old ones), or UINT32_MAX for one that is gone.
    void renumber(const std::vector<uint32_t>& newId);
    // Adds an id wherever it belongs (nothing, when it is held): seldom,
    // since it moves the ids after it.
    void insert(uint32_t id);
    // Keeps those of `ids` (ascending) that are held here.
    void keepHeld(std::vector<uint32_t>& ids) const;

    // As ids only:
    size_t capacity() const { return capacity_; }
    const uint32_t* data() const { return inPlace() ? held_.ids : held_.block; }
    uint32_t* data() { return inPlace() ? held_.ids : held_.block; }
    const uint32_t* begin() const { return data(); }
    const uint32_t* end() const { return data() + size_; }
    uint32_t* begin() { return data(); }
    uint32_t* end() { return data() + size_; }
    uint32_t& operator[](size_t i) { return data()[i]; }
    uint32_t operator[](size_t i) const { return data()[i]; }
    const uint32_t& back() const { return data()[size_ - 1]; }
    std::reverse_iterator<const uint32_t*> rbegin() const { return std::reverse_iterator<const uint32_t*>(end()); }
    std::reverse_iterator<const uint32_t*> rend() const { return std::reverse_iterator<const uint32_t*>(begin()); }

    // Room for n ids in all (never less than there is).
    void reserve(size_t n) {
        if (n > capacity_) move(n);
    }
    void push_back(uint32_t id) {
        if (size_ == capacity_) move(size_t{capacity_} * 2);
        data()[size_++] = id;
    }
    // Keeps the first n.
    void resize(size_t n) { size_ = static_cast<uint32_t>(std::min<size_t>(n, size_)); }
    void shrink_to_fit() { move(std::max<size_t>(size_, kInPlace)); }

private:
    static constexpr uint32_t kInPlace = 2;
    // Set in capacity_ for a bitmap: its block's words are then the count of
    // words of bits used (n), and those n words, a bit an id (id i is bit
    // i % 32 of word 1 + i / 32), the last one not zero.
    static constexpr uint32_t kBitmap = uint32_t(1) << 31;
    // Set for the packed form: its block's words are the count of high
    // halves up to the last id's (c), for each the count of ids up to the
    // end of its own, and then the ids' low halves, two to a word.
    static constexpr uint32_t kPacked = uint32_t(1) << 30;
    // A list is not turned into a bitmap below this many ids.
    static constexpr uint32_t kLeastForBitmap = 256;
    static uint32_t LastOfBitmap(const uint32_t* bitmap) {
        const uint32_t n = bitmap[0];
        return (n - 1) * 32 + static_cast<uint32_t>(31 - __builtin_clz(bitmap[n]));
    }
    // (The low halves share the block's words: read and written as such.)
    using Low = uint16_t __attribute__((may_alias));
    static Low* LowsOf(uint32_t* packed) { return reinterpret_cast<Low*>(packed + 1 + packed[0]); }
    static const Low* LowsOf(const uint32_t* packed) { return reinterpret_cast<const Low*>(packed + 1 + packed[0]); }
    // The words each form takes, for n ids up to `last`.
    static size_t BitmapWords(uint32_t last) { return size_t{last} / 32 + 2; }
    static size_t PackedWords(size_t n, uint32_t last) { return 1 + size_t{last >> 16} + 1 + (n + 1) / 2; }
    // The room of the block for at least this many words, and the room a
    // block of this many words full grows to.
    static size_t RoomFor(size_t words);
    static size_t RoomAfter(size_t words) { return words < 4 ? 4 : RoomFor(words + 1); }
    bool inPlace() const { return capacity_ <= kInPlace; }
    uint32_t room() const { return capacity_ & ~(kBitmap | kPacked); }
    // The ids to a room of `room` (in place when that is enough).
    void move(size_t room) {
        if (room <= kInPlace) {
            if (inPlace()) return;
            uint32_t* block = held_.block;
            const uint32_t old = capacity_;
            std::memcpy(held_.ids, block, size_ * sizeof(uint32_t));
            SmallBlocks<uint32_t>().deallocate(block, old);
            capacity_ = kInPlace;
            return;
        }
        uint32_t* block = SmallBlocks<uint32_t>().allocate(room);
        std::memcpy(block, data(), size_ * sizeof(uint32_t));
        release();
        held_.block = block;
        capacity_ = static_cast<uint32_t>(room);
    }
    void release() {
        if (!inPlace()) SmallBlocks<uint32_t>().deallocate(held_.block, room());
        capacity_ = kInPlace;
    }
    void take(FileList& other) {
        held_ = other.held_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = 0;
        other.capacity_ = kInPlace;
    }
    // The form that suits n ids up to `last` (kBitmap, kPacked or none: ids).
    static uint32_t FormFor(size_t n, uint32_t last);
    // The ids made into the form `flags` names, or made anew from `ids` (more than kInPlace).
    void reform(uint32_t flags);
    void build(const std::vector<uint32_t>& ids, uint32_t flags);
    void appendPacked(uint32_t id);
    // Room in the packed form for one id more.
    void roomForPacked(uint32_t id);
    void appendToBitmap(uint32_t id);

    union Held {
        uint32_t ids[kInPlace];
        uint32_t* block;
    } held_{};
    uint32_t size_ = 0;
    uint32_t capacity_ = kInPlace;  // ids, or words of the block (with kBitmap or kPacked)
};
static_assert(sizeof(FileList) == 16);

template <class Each>
void FileList::forEach(Each&& each) const {
    if (holdsIds()) {
        for (uint32_t id : *this) each(id);
        return;
    }
    if (isPacked()) {
        const uint32_t* block = held_.block;
        const Low* lows = LowsOf(block);
        for (uint32_t high = 0, i = 0; high < block[0]; ++high)
            for (; i < block[1 + high]; ++i) each(high << 16 | lows[i]);
        return;
    }
    forEachFrom(0, each);
}

template <class Each>
void FileList::forEachFrom(uint32_t from, Each&& each) const {
    if (holdsIds()) {
        const uint32_t* first = end();
        while (first != begin() && first[-1] >= from) --first;
        for (; first != end(); ++first) each(*first);
        return;
    }
    const uint32_t* block = held_.block;
    if (isPacked()) {
        const uint32_t highs = block[0];
        const Low* lows = LowsOf(block);
        for (uint32_t high = from >> 16; high < highs; ++high) {
            const uint32_t* ends = block + 1;
            uint32_t first = high ? ends[high - 1] : 0;
            if (high == from >> 16) {  // (from the end back, as for ids)
                uint32_t i = ends[high];
                while (i > first && lows[i - 1] >= (from & 0xffff)) --i;
                first = i;
            }
            for (uint32_t i = first; i < ends[high]; ++i) each(high << 16 | lows[i]);
        }
        return;
    }
    for (uint32_t w = from / 32 + 1; w <= block[0]; ++w) {
        uint32_t word = block[w];
        if (w == from / 32 + 1) word &= ~uint32_t(0) << (from % 32);
        for (; word; word &= word - 1) each((w - 1) * 32 + static_cast<uint32_t>(__builtin_ctz(word)));
    }
}
