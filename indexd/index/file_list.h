#pragma once
// The ids of one term's files, ascending: sixteen bytes where a vector takes
// twenty-four, and the ids of a list of one or two held in them, no block
// at all. At millions of distinct titles half the terms have one or two
// files (a rare word, a song's own word), and their blocks and vectors were
// some twelve bytes a file. Longer lists live in SmallBlocks' blocks.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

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
    bool inPlace() const { return capacity_ <= kInPlace; }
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
        if (!inPlace()) SmallBlocks<uint32_t>().deallocate(held_.block, capacity_);
        capacity_ = kInPlace;
    }
    void take(FileList& other) {
        held_ = other.held_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = 0;
        other.capacity_ = kInPlace;
    }

    union Held {
        uint32_t ids[kInPlace];
        uint32_t* block;
    } held_{};
    uint32_t size_ = 0;
    uint32_t capacity_ = kInPlace;
};
static_assert(sizeof(FileList) == 16);
