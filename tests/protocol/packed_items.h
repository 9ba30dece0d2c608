#pragma once
// The items of a compressed block body, read as the format says, one by
// one: the tests' own reading, beside the codec's.

#include <cstdint>
#include <string>
#include <vector>

// A literal byte, or a copy of `length` bytes from `offset` bytes back.
struct Item {
    bool copy;
    unsigned offset, length;
    char literal;
};

// Every item of `packed` (a compressed block: four bytes of header, then
// groups of a 16-bit control word and up to 16 items).
inline std::vector<Item> Items(const std::string& packed) {
    std::vector<Item> items;
    size_t i = 4;
    while (i < packed.size()) {
        unsigned control = static_cast<uint8_t>(packed[i]) | (static_cast<uint8_t>(packed[i + 1]) << 8);
        i += 2;
        for (int b = 0; b < 16 && i < packed.size(); ++b, control >>= 1) {
            if (control & 1) {
                const unsigned b0 = static_cast<uint8_t>(packed[i]), b1 = static_cast<uint8_t>(packed[i + 1]);
                items.push_back({true, (b0 & 0xF0) * 16 + b1, (b0 & 0x0F) + 1, 0});
                i += 2;
            } else {
                items.push_back({false, 0, 1, packed[i]});
                ++i;
            }
        }
    }
    return items;
}
