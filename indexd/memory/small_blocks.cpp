#include "indexd/memory/small_blocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>

namespace {

constexpr size_t kSlab = size_t{2} << 20;
constexpr size_t kSmallest = 16;         // (a list of three or four ids)
constexpr size_t kClasses = 2 + 4 * 11;  // 16 and 32 bytes, then four steps in each doubling up to 64 KiB

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;
    FreeBlock* free[kClasses] = {};
    char* at = nullptr;  // the unused end of the last slab
    size_t left = 0;
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: blocks may be freed during exit
    return *pool;
}

// A slab on a 2 MiB boundary, so that the kernel can back it with one large page.
char* NewSlab() {
    void* p = mmap(nullptr, 2 * kSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + kSlab - 1) & ~(kSlab - 1);
    if (aligned > start) munmap(p, aligned - start);
    if (aligned + kSlab < start + 2 * kSlab) munmap(reinterpret_cast<void*>(aligned + kSlab), start + kSlab - aligned);
    return static_cast<char*>(LargePagesMapping(reinterpret_cast<void*>(aligned), kSlab));
}

}  // namespace

size_t SmallBlockPool::ClassOf(size_t bytes) {
    if (bytes <= kSmallest) return 0;
    if (bytes <= 2 * kSmallest) return 1;
    const int top = 63 - __builtin_clzll(bytes - 1);  // 2^top <= bytes - 1 < 2^(top + 1)
    const size_t step = ((bytes - 1) >> (top - 2)) & 3;
    return static_cast<size_t>(top - 5) * 4 + step + 2;
}

size_t SmallBlockPool::BytesOf(size_t sizeClass) {
    if (sizeClass <= 1) return kSmallest << sizeClass;
    const size_t top = (sizeClass - 2) / 4 + 5, step = (sizeClass - 2) % 4;
    return (size_t{1} << top) + (step + 1) * (size_t{1} << (top - 2));
}

void* SmallBlockPool::Allocate(size_t bytes) {
    const size_t sizeClass = ClassOf(bytes);
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> locked(pool.lock);
    if (FreeBlock* block = pool.free[sizeClass]) {
        pool.free[sizeClass] = block->next;
        return block;
    }
    const size_t size = BytesOf(sizeClass);
    if (pool.left < size) {
        // What is left of the slab goes to the free blocks of the sizes it holds.
        for (size_t c = kClasses; c-- > 0;)
            while (pool.left >= BytesOf(c)) {
                auto* spare = reinterpret_cast<FreeBlock*>(pool.at);
                spare->next = pool.free[c];
                pool.free[c] = spare;
                pool.at += BytesOf(c);
                pool.left -= BytesOf(c);
            }
        pool.at = NewSlab();
        pool.left = kSlab;
    }
    void* block = pool.at;
    pool.at += size;
    pool.left -= size;
    return block;
}

void SmallBlockPool::Free(void* block, size_t bytes) {
    const size_t sizeClass = ClassOf(bytes);
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> locked(pool.lock);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pool.free[sizeClass];
    pool.free[sizeClass] = freed;
}
