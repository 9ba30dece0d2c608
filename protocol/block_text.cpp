#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "protocol/block_codec.h"
#include "protocol/block_codec_bytes.h"

using namespace block_codec_detail;

namespace {

// Two text characters for each 12-bit value; 0 becomes the grave accent, never a space.
struct EncodeTable {
    std::array<uint16_t, 4096> pairs{};
    constexpr EncodeTable() {
        for (unsigned v = 0; v < 4096; ++v) {
            const unsigned hi = v >> 6, lo = v & 63;
            const unsigned c0 = hi ? hi + 32 : 96, c1 = lo ? lo + 32 : 96;
            pairs[v] = static_cast<uint16_t>(c0 | (c1 << 8));
        }
    }
};
constexpr EncodeTable kEncode;

inline char Char6(unsigned v) {
    return static_cast<char>(v ? v + 32 : 96);
}

constexpr size_t kLineBytes = 45;

// The four 6-bit values of four text characters, as one 24-bit number.
inline uint32_t Decode4(uint32_t chars) {
    const uint32_t s = ((chars & 0x3F3F3F3Fu) + 0x20202020u) & 0x3F3F3F3Fu;  // (c - 32) & 63 per byte
    return ((s & 0x3F) << 18) | (((s >> 8) & 0x3F) << 12) | (((s >> 16) & 0x3F) << 6) | (s >> 24);
}

// Two groups at once: eight text characters to six bytes (in the low six
// bytes of the result, in output order).
inline uint64_t Decode8(uint64_t chars) {
    const uint64_t s = ((chars & 0x3F3F3F3F3F3F3F3Full) + 0x2020202020202020ull) & 0x3F3F3F3F3F3F3F3Full;
    // Pairs of 6-bit values to 12 bits, then pairs of those to a group's 24 bits.
    const uint64_t t = ((s & 0x00FF00FF00FF00FFull) << 6) | ((s >> 8) & 0x00FF00FF00FF00FFull);
    const uint64_t u = ((t & 0x0000FFFF0000FFFFull) << 12) | ((t >> 16) & 0x0000FFFF0000FFFFull);
    // Each 32-bit lane holds b0 << 16 | b1 << 8 | b2: put the bytes in order and close the gap.
    const uint64_t y = std::rotr(__builtin_bswap64(u), 32) >> 8;
    return (y & 0xFFFFFF) | ((y >> 8) & 0xFFFFFF000000ull);
}

// Nonzero when one of the eight bytes is a carriage return.
inline uint64_t HasCr8(uint64_t chars) {
    const uint64_t y = chars ^ 0x0D0D0D0D0D0D0D0Dull;
    return (y - 0x0101010101010101ull) & ~y & 0x8080808080808080ull;
}

}  // namespace

size_t EncodedTextLength(size_t n) {
    const size_t full = n / kLineBytes, rest = n % kLineBytes;
    return full * (1 + 4 * (kLineBytes / 3) + 2) + (rest ? 1 + 4 * ((rest + 2) / 3) + 2 : 0);
}

size_t EncodeText(char* destination, const uint8_t* source, size_t length) {
    char* out = destination;
    auto group = [&](uint32_t v) {
        const uint16_t a = kEncode.pairs[v >> 12], b = kEncode.pairs[v & 0xFFF];
        std::memcpy(out, &a, 2);
        std::memcpy(out + 2, &b, 2);
        out += 4;
    };
    size_t left = length;
    while (left >= kLineBytes) {
        *out++ = Char6(kLineBytes);
        for (unsigned g = 0; g < kLineBytes / 3; ++g, source += 3)
            group((uint32_t{source[0]} << 16) | (uint32_t{source[1]} << 8) | source[2]);
        *out++ = '\r';
        *out++ = '\n';
        left -= kLineBytes;
    }
    if (left) {
        *out++ = Char6(static_cast<unsigned>(left));
        for (; left >= 3; left -= 3, source += 3)
            group((uint32_t{source[0]} << 16) | (uint32_t{source[1]} << 8) | source[2]);
        if (left) group((uint32_t{source[0]} << 16) | (left == 2 ? uint32_t{source[1]} << 8 : 0));
        *out++ = '\r';
        *out++ = '\n';
    }
    *out = '\0';
    return static_cast<size_t>(out - destination);
}

CodecResult DecodeText(std::string_view text, uint8_t* destination, size_t capacity) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* line = begin;
    uint8_t* out = destination;
    uint8_t* const outEnd = destination + capacity;
    while (line < end) {
        // Full lines as the encoder writes them: 60 group characters, none
        // of them a carriage return, then the line end. Stores run a little
        // past the line's bytes; the next line overwrites them.
        constexpr size_t kFullText = 1 + 4 * (kLineBytes / 3);
        if (*line == 'M' && static_cast<size_t>(end - line) > kFullText && line[kFullText] == '\r' &&
            static_cast<size_t>(outEnd - out) >= kLineBytes + 2) {
            uint64_t crSeen = 0;
            const char* chars = line + 1;
            uint8_t* to = out;
            for (unsigned pair = 0; pair < kLineBytes / 6; ++pair, chars += 8, to += 6) {
                uint64_t c;
                std::memcpy(&c, chars, 8);
                crSeen |= HasCr8(c);
                const uint64_t bytes = Decode8(c);
                std::memcpy(to, &bytes, 8);
            }
            uint32_t last;  // the fifteenth group
            std::memcpy(&last, chars, 4);
            crSeen |= HasCr8(last | 0xFFFFFFFF00000000ull);
            const uint32_t bytes = __builtin_bswap32(Decode4(last)) >> 8;
            std::memcpy(to, &bytes, 4);
            if (!crSeen) {
                out += kLineBytes;
                const char* const cr = line + kFullText;
                if (end - cr <= 2) break;
                line = cr + 2;
                continue;
            }
        }
        const size_t n = static_cast<size_t>((static_cast<unsigned char>(*line) - 32) & 63);
        const char* groups = line + 1;
        const char* const groupsEnd = groups + 4 * ((n + 2) / 3);
        const char* cr = static_cast<const char*>(std::memchr(line, '\r', static_cast<size_t>(end - line)));
        const char* const lineEnd = cr ? cr : end;
        // The groups must lie before the line end: a short line would
        // otherwise take its bytes from the next line.
        if (groupsEnd > lineEnd) return {static_cast<size_t>(out - destination), CodecError::ShortTextLine};
        if (static_cast<size_t>(outEnd - out) < n)
            return {static_cast<size_t>(out - destination), CodecError::PastCapacity};
        size_t k = n;
        for (; k >= 3; k -= 3, groups += 4) {
            uint32_t chars;
            std::memcpy(&chars, groups, 4);
            const uint32_t v = Decode4(chars);
            out[0] = static_cast<uint8_t>(v >> 16);
            out[1] = static_cast<uint8_t>(v >> 8);
            out[2] = static_cast<uint8_t>(v);
            out += 3;
        }
        if (k) {
            uint32_t chars;
            std::memcpy(&chars, groups, 4);
            const uint32_t v = Decode4(chars);
            *out++ = static_cast<uint8_t>(v >> 16);
            if (k == 2) *out++ = static_cast<uint8_t>(v >> 8);
        }
        if (!cr || end - cr <= 2) break;  // a text that ends after this line's end is done
        line = cr + 2;
    }
    return {static_cast<size_t>(out - destination), CodecError::None};
}

std::string EncodeText(std::string_view packed) {
    std::string text(EncodedTextLength(packed.size()) + 1, '\0');
    const size_t n = EncodeText(text.data(), reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
    text.resize(n);
    return text;
}

std::optional<std::string> DecodeText(std::string_view text) {
    std::string packed(text.size(), '\0');
    const CodecResult r = DecodeText(text, reinterpret_cast<uint8_t*>(packed.data()), packed.size());
    if (!r.ok()) return std::nullopt;
    packed.resize(r.length);
    return packed;
}
