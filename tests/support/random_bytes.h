#pragma once
// File contents for transfer tests: `size` pseudo-random bytes, the same for
// the same seed, so that a byte out of place shows.

#include <random>
#include <string>

inline std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    return bytes;
}
