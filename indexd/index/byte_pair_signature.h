#pragma once
// Sixty-four bits that say which pairs of neighbouring bytes a text may hold
// (each pair sets one bit of a hash). A text that holds a word holds every
// pair of it, so a text whose bits lack one of the word's cannot hold it:
// most texts are ruled out without being read.

#include <cstdint>
#include <string_view>

inline uint64_t BytePairSignature(std::string_view text) {
    uint64_t bits = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const uint32_t pair =
            uint32_t(static_cast<unsigned char>(text[i - 1])) << 8 | static_cast<unsigned char>(text[i]);
        bits |= uint64_t(1) << ((pair * 0x9E3779B1u) >> 26);
    }
    return bits;
}
