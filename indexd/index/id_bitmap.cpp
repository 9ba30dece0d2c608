#include "indexd/index/id_bitmap.h"

namespace {

size_t CountPortably(const std::vector<uint64_t>& bits) {
    size_t n = 0;
    for (uint64_t word : bits) n += static_cast<size_t>(__builtin_popcountll(word));
    return n;
}

#if defined(__x86_64__)
// The same loop, where the builtin is the instruction (the build targets
// every x86-64, and the first had none).
__attribute__((target("popcnt"))) size_t CountByInstruction(const std::vector<uint64_t>& bits) {
    size_t n = 0;
    for (uint64_t word : bits) n += static_cast<size_t>(__builtin_popcountll(word));
    return n;
}
#endif

}  // namespace

size_t CountBits(const std::vector<uint64_t>& bits) {
#if defined(__x86_64__)
    static const bool hasPopcount = __builtin_cpu_supports("popcnt");
    if (hasPopcount) return CountByInstruction(bits);
#endif
    return CountPortably(bits);
}
