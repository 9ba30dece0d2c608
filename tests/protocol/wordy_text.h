#pragma once
// Text for the codec's tests: words from a small vocabulary, so that it packs
// well and has matches of all lengths; the same for the same seed.

#include <cstdint>
#include <iterator>
#include <random>
#include <string>

inline std::string Wordy(size_t n, uint32_t seed) {
    static const char* const words[] = {"the ", "artist ", "song ", "album ", "mp3 ", "Sondrel ", "\r\n", "|", "128 "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += words[rng() % std::size(words)];
    s.resize(n);
    return s;
}
