#pragma once
// A table of plain records in one mapping of its own that grows in place:
// where a vector that doubles copies everything it holds (at ten million
// file records most of a gigabyte, while the loop waits), the kernel moves
// the pages of the mapping without copying them (mremap). In 2 MiB pages
// where the kernel offers them, so random reads rarely miss the TLB.

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "indexd/memory/large_pages.h"

template <class T>
class MappedTable {
    static_assert(std::is_trivially_copyable_v<T>, "records are moved as bytes");

public:
    MappedTable() = default;
    MappedTable(const MappedTable&) = delete;
    MappedTable& operator=(const MappedTable&) = delete;
    ~MappedTable() {
        if (data_) munmap(data_, bytes_);
    }

    size_t size() const { return size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    void push_back(const T& value) {
        if ((size_ + 1) * sizeof(T) > bytes_) grow(bytes_ ? bytes_ * 2 : kStep);
        data_[size_++] = value;
    }
    // Asks the cache, for writing, for the record `ahead` past the last:
    // records appended one after another then seldom wait for a line that
    // is new (and so in no cache).
    void prefetchAppend(size_t ahead) const {
        if ((size_ + ahead + 1) * sizeof(T) <= bytes_) __builtin_prefetch(data_ + size_ + ahead, 1);
    }
    // Keeps the first n (giving back the room past them when it is most of
    // it), or adds zeroed records up to n. Only records that were written
    // before are zeroed: past them the pages were never touched, and are
    // zero when first read, so a table that doubles is not written whole
    // (nor made resident) at once.
    void resize(size_t n) {
        if (n > size_) {
            if (n * sizeof(T) > bytes_) grow(RoundUp(n * sizeof(T)));
            const size_t written = std::min(n, std::max(written_, size_));
            if (written > size_) std::memset(static_cast<void*>(data_ + size_), 0, (written - size_) * sizeof(T));
        } else {
            written_ = std::max(written_, size_);
            if (bytes_ > kStep && n * sizeof(T) * 4 < bytes_) grow(RoundUp(std::max<size_t>(n * sizeof(T) * 2, kStep)));
        }
        size_ = n;
    }

private:
    static constexpr size_t kStep = size_t{2} << 20;
    static size_t RoundUp(size_t bytes) { return (bytes + kStep - 1) / kStep * kStep; }

    void grow(size_t bytes) {
        void* p = data_ ? mremap(data_, bytes_, bytes, MREMAP_MAYMOVE)
                        : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data_ = static_cast<T*>(LargePagesMapping(p, bytes));
        bytes_ = bytes;
        written_ = std::min(written_, bytes / sizeof(T));  // pages given back are fresh when they come again
    }

    T* data_ = nullptr;
    size_t size_ = 0, bytes_ = 0;
    size_t written_ = 0;  // records from the first on that may have been written (past size_, old values)
};
