#pragma once
// An allocator for the index's large tables that are read at random (file
// records, hash slots, interned entries): blocks of 2 MiB and more are asked
// of the kernel in 2 MiB pages where it offers them, so that a random read
// rarely misses the address cache (TLB) besides the data cache. Smaller
// blocks come from the ordinary heap.

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>

// A fresh or moved mapping, made ready for a table read at random: out of
// memory is thrown, and 2 MiB pages are asked for.
inline void* LargePagesMapping(void* p, size_t bytes) {
    if (p == MAP_FAILED) throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

template <class T>
class LargePages {
public:
    using value_type = T;
    LargePages() = default;
    template <class U>
    LargePages(const LargePages<U>&) {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < kLarge) return std::allocator<T>().allocate(n);
        return static_cast<T*>(
            LargePagesMapping(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0), bytes));
    }
    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < kLarge)
            std::allocator<T>().deallocate(p, n);
        else
            munmap(p, bytes);
    }

    template <class U>
    bool operator==(const LargePages<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const LargePages<U>&) const {
        return false;
    }

private:
    static constexpr size_t kLarge = size_t{2} << 20;
};
