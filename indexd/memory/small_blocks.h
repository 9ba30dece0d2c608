#pragma once
// An allocator for the index's many small arrays that are read at random
// (the chunks of the order, the file lists of the terms): blocks of up to
// 64 KiB are cut from 2 MiB slabs in 2 MiB pages, so that reaching one
// rarely misses the address cache (TLB) besides the data cache, as the heap's
// small pages do. Sizes come in four steps a doubling from 32 bytes on (so
// a vector that doubles is cut to size and one cut to fit wastes at most a
// fifth), and 16 below them (the lists of three or four files, at millions
// of distinct titles a hundred thousand); a freed block waits for the next
// of its size. Larger blocks are LargePages'.
//
// The blocks are shared by every index of the process and kept for reuse
// (slabs are not given back): what they hold follows the catalogue. Under
// the address sanitizer the heap serves instead, so that it sees every block.

#include <cstddef>
#include <memory>

#include "indexd/memory/large_pages.h"

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

class SmallBlockPool {
public:
    static constexpr size_t kMost = size_t{64} << 10;  // bytes a pooled block holds at most

    static void* Allocate(size_t bytes);
    static void Free(void* block, size_t bytes);

    // The bytes of the block given for a request of `bytes`.
    static size_t BlockBytes(size_t bytes) { return BytesOf(ClassOf(bytes)); }

private:
    static size_t ClassOf(size_t bytes);
    static size_t BytesOf(size_t sizeClass);
};

template <class T>
class SmallBlocks {
public:
    using value_type = T;
    SmallBlocks() = default;
    template <class U>
    SmallBlocks(const SmallBlocks<U>&) {}

    T* allocate(size_t n) {
        if (kSanitized) return std::allocator<T>().allocate(n);
        if (n * sizeof(T) > SmallBlockPool::kMost) return LargePages<T>().allocate(n);
        return static_cast<T*>(SmallBlockPool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
        if (kSanitized) return std::allocator<T>().deallocate(p, n);
        if (n * sizeof(T) > SmallBlockPool::kMost) return LargePages<T>().deallocate(p, n);
        SmallBlockPool::Free(p, n * sizeof(T));
    }

    template <class U>
    bool operator==(const SmallBlocks<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const SmallBlocks<U>&) const {
        return false;
    }
};
