#pragma once
// What the packer, the unpacker and the text coding of the block codec share:
// the packed header's flags and the unaligned loads and stores.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace block_codec_detail {

constexpr uint8_t kFlagCompressed = 0;
constexpr uint8_t kFlagStored = 1;
constexpr size_t kHeaderBytes = 4;
constexpr size_t kItemMax = 16;        // longest copy item
constexpr size_t kWideSpan = 16 * 16;  // input that one full pass of 16 items may consume
constexpr unsigned kHashEntries = 4096;
constexpr unsigned kMaxOffset = 4095;
constexpr size_t kHashWindow = 2048;  // positions hashed ahead; with the table it stays in L1

// Unaligned little-endian loads and stores; fixed-size memcpy becomes a single move.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void Store64(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}
inline void Copy8(uint8_t* to, const uint8_t* from) {
    Store64(to, Load64(from));
}

}  // namespace block_codec_detail
