#pragma once
// An allocator for the index's large tables that are read at random (file
// records, hash slots, interned entries): blocks of `From` bytes and more
// (2 MiB) are asked of the kernel in 2 MiB pages where it offers them (the
// mapping rounded up to whole pages), so that a random read rarely misses
// the address cache (TLB) besides the data cache. Smaller blocks come from
// the ordinary heap. The few tables of the whole index that every batch
// reads (the terms', the order's) take large pages from 256 KiB on
// (IndexTablePages): the rounding costs little there, where it would for a
// table of each user.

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

template <class T, size_t From = (size_t{2} << 20)>
class LargePages {
public:
    using value_type = T;
    template <class U>
    struct rebind {
        using other = LargePages<U, From>;
    };
    LargePages() = default;
    template <class U>
    LargePages(const LargePages<U, From>&) {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < From) return std::allocator<T>().allocate(n);
        const size_t mapped = Pages(bytes);
        return static_cast<T*>(
            LargePagesMapping(mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0), mapped));
    }
    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < From)
            std::allocator<T>().deallocate(p, n);
        else
            munmap(p, Pages(bytes));
    }

    template <class U>
    bool operator==(const LargePages<U, From>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const LargePages<U, From>&) const {
        return false;
    }

private:
    static constexpr size_t kPage = size_t{2} << 20;
    static size_t Pages(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }
};

template <class T>
using IndexTablePages = LargePages<T, (size_t{256} << 10)>;
