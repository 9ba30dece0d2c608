#include "tools/standard_io.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

// Anonymous memory, reserved but not committed: pages appear as they are
// first written, already zeroed by the kernel, and in 2 MiB pages where the
// kernel offers them (one fault per 2 MiB instead of one per 4 KiB).
void* Reserve(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (size >= kLargePage) madvise(p, size, MADV_HUGEPAGE);
    return p;
}

}  // namespace

StandardInput::StandardInput() {
    struct stat st {};
    const off_t at = lseek(0, 0, SEEK_CUR);
    if (fstat(0, &st) == 0 && S_ISREG(st.st_mode) && at >= 0 && st.st_size > at) {
        // A file: map it whole, its pages filled in at once from the page cache.
        const off_t pageStart = at & ~static_cast<off_t>(sysconf(_SC_PAGESIZE) - 1);
        mappingSize_ = static_cast<size_t>(st.st_size - pageStart);
        void* p = mmap(nullptr, mappingSize_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, 0, pageStart);
        if (p != MAP_FAILED) {
            mapping_ = p;
            data_ = static_cast<const uint8_t*>(p) + (at - pageStart);
            size_ = static_cast<size_t>(st.st_size - at);
            // The offset ends where reading to the end would leave it.
            lseek(0, st.st_size, SEEK_SET);
            ok_ = true;
            return;
        }
        mappingSize_ = 0;
    }
    ok_ = readAll();
}

bool StandardInput::readAll() {
    // A pipe or terminal: read in large pieces into a buffer that grows by
    // moving its pages (realloc of large blocks remaps, it does not copy).
    size_t room = size_t{1} << 20;
    buffer_ = static_cast<uint8_t*>(std::malloc(room));
    if (!buffer_) return false;
    for (;;) {
        if (size_ == room) {
            auto* bigger = static_cast<uint8_t*>(std::realloc(buffer_, room * 2));
            if (!bigger) return false;
            buffer_ = bigger;
            room *= 2;
        }
        const ssize_t n = read(0, buffer_ + size_, room - size_);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        size_ += static_cast<size_t>(n);
    }
    data_ = buffer_;
    return true;
}

StandardInput::~StandardInput() {
    if (mapping_) munmap(mapping_, mappingSize_);
    std::free(buffer_);
}

OutputBuffer::OutputBuffer(size_t capacity) : size_(capacity ? capacity : 1) {
    data_ = static_cast<uint8_t*>(Reserve(size_));
}

OutputBuffer::~OutputBuffer() {
    if (data_) munmap(data_, size_);
}

bool WriteStandardOutput(const uint8_t* prefix, size_t prefixSize, const uint8_t* data, size_t size) {
    iovec parts[2] = {{const_cast<uint8_t*>(prefix), prefixSize}, {const_cast<uint8_t*>(data), size}};
    iovec* part = parts;
    int count = 2;
    while (count > 0) {
        if (part->iov_len == 0) {
            ++part;
            --count;
            continue;
        }
        const ssize_t n = writev(1, part, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Step past what went out; the rest goes in the next call.
        size_t done = static_cast<size_t>(n);
        while (count > 0 && done >= part->iov_len) {
            done -= part->iov_len;
            ++part;
            --count;
        }
        if (count > 0) {
            part->iov_base = static_cast<uint8_t*>(part->iov_base) + done;
            part->iov_len -= done;
        }
    }
    return true;
}
