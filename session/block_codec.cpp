#include "session/block_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace {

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

size_t Store(const uint8_t* source, size_t length, uint8_t* destination) {
    destination[0] = kFlagStored;
    destination[1] = destination[2] = destination[3] = 0;
    if (length) std::memcpy(destination + kHeaderBytes, source, length);
    return length + kHeaderBytes;
}

// Hash of the three bytes at the start of w, as LZRW1 defines it.
inline unsigned Hash(uint32_t w) {
    const uint32_t x = ((w & 0xFF) << 8) ^ ((w >> 4) & 0xFF0) ^ ((w >> 16) & 0xFF);
    return (40543u * x >> 4) & (kHashEntries - 1);
}

// Hashes of the n positions from s on (each with 3 readable bytes), with
// 16-bit arithmetic: bits 4 to 15 of the product only need the low 16 bits
// of its factors. The product is unsigned: two 16-bit factors promote to
// int, whose product may overflow.
void HashRun(const uint8_t* __restrict s, size_t n, uint16_t* __restrict hashes) {
    for (size_t i = 0; i < n; ++i) {
        const uint16_t x = static_cast<uint16_t>((s[i] << 8) ^ (s[i + 1] << 4) ^ s[i + 2]);
        hashes[i] = static_cast<uint16_t>(static_cast<uint16_t>(x * 40543u) >> 4);
    }
}

// Length of the match at s against p, given that their first three bytes are
// equal; both have 16 readable bytes.
inline size_t MatchLength(const uint8_t* s, const uint8_t* p) {
    const uint64_t low = Load64(s) ^ Load64(p);
    if (__builtin_expect(low != 0, 1)) return static_cast<size_t>(__builtin_ctzll(low)) >> 3;
    const uint64_t high = Load64(s + 8) ^ Load64(p + 8);
    return 8 + (static_cast<size_t>(std::countr_zero(high)) >> 3);
}

// Packed output handed on as it is made (PackBlockTo), through a window at
// the destination. Output is only handed on once it is sure to be final: the
// packer may yet fall back to storing until the output so far plus the most
// the rest of the input could add stays within the limit. Until then it is
// held in the window, up to `hold` bytes; past that it is dropped, and a block
// that then does not end stored is packed again, knowing it is final.
struct PackStream {
    const std::function<bool(const uint8_t*, size_t)>* sink;
    size_t hold;
    bool knownFinal = false;
    size_t emitted = 0;  // output before the window's start, handed on or dropped
    bool dropped = false;
    bool failed = false;  // the sink refused a piece
};
constexpr size_t kPackPiece = size_t{1} << 17;  // collected before it is handed on: small enough for L2
constexpr size_t kStoredResult = SIZE_MAX;      // a stream's block falls back to storing

// A pass of 16 literals, guessed where the last pass had nothing else (data
// without matches): the 16 positions take their table entries in order, as
// items would, and are then tested together with one branch. Should one of
// them have a match after all, the entries are put back, last first (which
// also undoes two positions sharing an entry), and false is returned for the
// pass to be made item by item.
template <typename Pos>
inline bool SixteenLiterals(const uint8_t* source, size_t pos, const uint16_t* hashes, Pos* table, uint8_t* out) {
    Pos candidates[16];
#pragma GCC unroll 16
    for (unsigned i = 0; i < 16; ++i) {
        candidates[i] = table[hashes[i]];
        table[hashes[i]] = static_cast<Pos>(pos + i);
    }
    uint32_t found = 0;
#pragma GCC unroll 16
    for (unsigned i = 0; i < 16; ++i) {
        const Pos offset = static_cast<Pos>(static_cast<Pos>(pos + i) - candidates[i]);
        const uint32_t reachable = static_cast<Pos>(offset - 1) < kMaxOffset;
        // An unreachable candidate is read as the position itself, harmlessly.
        const size_t from = reachable ? static_cast<size_t>(candidates[i]) : pos + i;
        found |= reachable & (((Load32(source + from) ^ Load32(source + pos + i)) & 0xFFFFFF) == 0);
    }
    if (__builtin_expect(found != 0, 0)) {
        for (unsigned i = 16; i-- > 0;) table[hashes[i]] = candidates[i];
        return false;
    }
    std::memcpy(out, source + pos, 16);
    return true;
}

// Pos is the type of the positions kept in the hash table: 32 bits keep the
// table small; 64 bits are only needed for inputs of 4 GiB and more.
template <typename Pos>
size_t Pack(const uint8_t* source, size_t length, uint8_t* destination, PackStream* stream = nullptr) {
    // An entry this far behind every position never yields a match, so the
    // table needs no separate "empty" mark.
    std::array<Pos, kHashEntries> table;
    table.fill(static_cast<Pos>(0) - static_cast<Pos>(kMaxOffset + 1));

    destination[0] = kFlagCompressed;
    destination[1] = destination[2] = destination[3] = 0;
    uint8_t* controlPlace = destination + kHeaderBytes;
    uint8_t* out = controlPlace + 2;
    // An address, as a stream's limit lies past the end of its window.
    uintptr_t limit = reinterpret_cast<uintptr_t>(destination) + length;
    size_t pos = 0;

    // At the top of each pass: the limit, then for a stream whether to hand
    // on what comes before the control word in the making.
    size_t handOnAt = stream ? kPackPiece : SIZE_MAX;
    enum class Top { Go, Store, Stop };
    auto shift = [&]() -> Top {
        const size_t total = stream->emitted + static_cast<size_t>(out - destination);
        const size_t left = length - pos;
        const bool final = stream->knownFinal || (!stream->dropped && total + left + (left + 7) / 8 + 4 <= length);
        const size_t done = static_cast<size_t>(controlPlace - destination);
        if (final) {
            if (done && !(*stream->sink)(destination, done)) {
                stream->failed = true;
                return Top::Stop;
            }
        } else if (!stream->dropped && done < stream->hold) {
            handOnAt = static_cast<size_t>(out - destination) + kPackPiece;
            return Top::Go;
        } else {
            stream->dropped = true;
        }
        stream->emitted += done;
        const size_t rest = static_cast<size_t>(out - controlPlace);
        std::memmove(destination, controlPlace, rest);
        controlPlace = destination;
        out = destination + rest;
        limit = reinterpret_cast<uintptr_t>(destination) + (length - stream->emitted);
        handOnAt = kPackPiece;
        return Top::Go;
    };
    auto top = [&]() -> Top {
        if (reinterpret_cast<uintptr_t>(out) > limit) return Top::Store;
        if (static_cast<size_t>(out - destination) < handOnAt) return Top::Go;
        return shift();
    };
    auto stopped = [&](Top t) {
        if (t == Top::Stop) return size_t{0};
        return stream ? kStoredResult : Store(source, length, destination);
    };

    // One item at pos (which has 16 readable bytes) for the last passes,
    // hashing as it goes. Returns 1 for a copy item, 0 for a literal.
    auto item = [&]() -> uint32_t {
        const uint64_t here = Load64(source + pos);
        Pos& entry = table[Hash(static_cast<uint32_t>(here))];
        const Pos candidate = entry;
        entry = static_cast<Pos>(pos);
        const Pos offset = static_cast<Pos>(static_cast<Pos>(pos) - candidate);
        if (static_cast<Pos>(offset - 1) < kMaxOffset && ((Load32(source + candidate) ^ here) & 0xFFFFFF) == 0) {
            const size_t len = MatchLength(source + pos, source + candidate);
            out[0] = static_cast<uint8_t>(((offset & 0xF00) >> 4) + (len - 1));
            out[1] = static_cast<uint8_t>(offset & 0xFF);
            out += 2;
            pos += len;
            return 1;
        }
        *out++ = static_cast<uint8_t>(here);
        ++pos;
        return 0;
    };

    // Passes of 16 items while the input has room for all of them; the limit
    // is only looked at between passes. Hashes for a window of positions are
    // worked out ahead, in a loop the compiler vectorises, so that an item
    // after a copy only waits on three loads: its hash, its table entry and
    // its candidate's bytes.
    if (length >= kWideSpan) {
        uint16_t hashes[kHashWindow];
        size_t windowEnd = 0, at = 0;  // at: pos less the window's first position
        // Two forms that give the same items: the first jumps on the
        // candidate's distance, which is cheapest where matches are common;
        // the second folds that test into the byte test by arithmetic, which
        // keeps data with few matches free of mispredictions (it serves
        // where a guess of 16 literals failed).
        auto wideItem = [&](bool flat) -> uint32_t {
            const uint64_t here = Load64(source + pos);
            Pos& entry = table[hashes[at]];
            const Pos candidate = entry;
            entry = static_cast<Pos>(pos);
            const Pos offset = static_cast<Pos>(static_cast<Pos>(pos) - candidate);
            auto copy = [&](uint32_t len) -> uint32_t {
                out[0] = static_cast<uint8_t>(((offset & 0xF00) >> 4) + (len - 1));
                out[1] = static_cast<uint8_t>(offset & 0xFF);
                out += 2;
                pos += len;
                at += len;
                return 1;
            };
            if (flat) {
                // An unreachable candidate becomes the current position,
                // whose bytes are read harmlessly and ignored.
                const Pos reachable = static_cast<Pos>(0) - static_cast<Pos>(static_cast<Pos>(offset - 1) < kMaxOffset);
                const size_t from = pos - static_cast<size_t>(offset & reachable);
                if ((((Load32(source + from) ^ here) & 0xFFFFFF) | (~reachable & 1)) == 0)
                    return copy(static_cast<uint32_t>(MatchLength(source + pos, source + from)));
            } else if (static_cast<Pos>(offset - 1) < kMaxOffset) {
                // One load gives both the three-byte test and most match
                // lengths; 32-bit arithmetic keeps extensions off the path
                // to the next item.
                const uint64_t diff = here ^ Load64(source + candidate);
                if ((diff & 0xFFFFFF) == 0) {
                    const uint64_t diffHigh = Load64(source + pos + 8) ^ Load64(source + candidate + 8);
                    const uint32_t low = static_cast<uint32_t>(std::countr_zero(diff)) >> 3;
                    return copy(low + (low == 8 ? static_cast<uint32_t>(std::countr_zero(diffHigh)) >> 3 : 0));
                }
            }
            *out++ = static_cast<uint8_t>(here);
            ++pos;
            ++at;
            return 0;
        };
        // A pass of nothing but literals suggests the next one will be alike.
        bool allLiterals = false;
        while (pos <= length - kWideSpan) {
            if (const Top t = top(); t != Top::Go) return stopped(t);
            if (pos + kWideSpan > windowEnd) {
                // The items of a pass start at most 240 bytes on, each with
                // 16 readable bytes.
                windowEnd = std::min(pos + kHashWindow, length - kItemMax + 1);
                HashRun(source + pos, windowEnd - pos, hashes);
                at = 0;
            }
            uint32_t control = 0;
            if (allLiterals && SixteenLiterals(source, pos, hashes + at, table.data(), out)) {
                pos += 16;
                at += 16;
                out += 16;
            } else if (allLiterals) {
#pragma GCC unroll 16
                for (unsigned i = 0; i < 16; ++i) control |= wideItem(true) << i;
            } else {
#pragma GCC unroll 16
                for (unsigned i = 0; i < 16; ++i) control |= wideItem(false) << i;
            }
            allLiterals = control == 0;
            controlPlace[0] = static_cast<uint8_t>(control);
            controlPlace[1] = static_cast<uint8_t>(control >> 8);
            controlPlace = out;
            out += 2;
        }
    }

    // Then one item per pass; the last 16 bytes are always literals.
    uint32_t control = 0;
    unsigned count = 0;
    for (;;) {
        if (const Top t = top(); t != Top::Go) return stopped(t);
        if (pos + kItemMax > length) {
            if (pos == length) break;
            *out++ = source[pos++];
        } else {
            control |= item() << count;
        }
        if (++count == 16) {
            controlPlace[0] = static_cast<uint8_t>(control);
            controlPlace[1] = static_cast<uint8_t>(control >> 8);
            controlPlace = out;
            out += 2;
            control = 0;
            count = 0;
        }
    }
    controlPlace[0] = static_cast<uint8_t>(control);
    controlPlace[1] = static_cast<uint8_t>(control >> 8);
    if (controlPlace + 2 == out) out -= 2;  // no item under the last control word
    if (stream && !stream->dropped) {
        // The block ends packed, so the rest is final.
        const size_t n = static_cast<size_t>(out - destination);
        if (n && !(*stream->sink)(destination, n)) stream->failed = true;
        return stream->emitted + n;
    }
    return static_cast<size_t>(out - destination);
}

// Walks a compressed body without writing, with the same checks as Unpack.
CodecResult Count(const uint8_t* in, const uint8_t* end) {
    CodecResult r;
    uint32_t control = 0;
    unsigned bits = 0;
    while (in < end) {
        if (bits == 0) {
            if (end - in < 2) return {r.length, CodecError::Truncated};
            control = in[0] | (in[1] << 8);
            in += 2;
            bits = 16;
            continue;
        }
        if (control & 1) {
            if (end - in < 2) return {r.length, CodecError::Truncated};
            const size_t offset = ((in[0] & 0xF0u) << 4) | in[1];
            if (offset == 0 || offset > r.length) return {r.length, CodecError::BadOffset};
            r.length += (in[0] & 0x0Fu) + 1;
            in += 2;
        } else {
            ++r.length;
            ++in;
        }
        control >>= 1;
        --bits;
    }
    return r;
}

// Copies len bytes from offset back; the bytes may overlap what is written.
// Fast form: 16 bytes may be written, whatever len is.
inline void CopyWide(uint8_t* out, size_t offset) {
    const uint8_t* from = out - offset;
    if (__builtin_expect(offset >= 16, 1)) {
        std::memcpy(out, from, 16);
    } else if (offset >= 8) {
        // The second half may read what the first just wrote, as a byte-wise
        // copy would.
        Copy8(out, from);
        Copy8(out + 8, from + 8);
    } else {
        for (size_t i = 0; i < 16; ++i) out[i] = from[i];
    }
}

// What one group may take and give at most: its control word and 16 copy
// items in, 16 copies of 16 bytes out; the wide stores run up to 16 bytes on.
constexpr ptrdiff_t kGroupIn = 2 + 16 * 2 + 16;
constexpr ptrdiff_t kGroupOut = kWideSpan + 16;

// Where an unpacking reads and writes. Copy items may reach back to floor:
// the start of the output, or of the history kept before a piece.
struct Cursor {
    const uint8_t* in;
    uint8_t* out;
};

// Whole groups while there is room for all a group may take and give: no
// end checks inside them. Literals come in runs (the control word's zero
// bits up to the next copy item), each moved with one 16-byte copy.
CodecError UnpackWide(Cursor& c, const uint8_t* end, const uint8_t* floor, const uint8_t* outEnd) {
    const uint8_t* in = c.in;
    uint8_t* out = c.out;
    CodecError error = CodecError::None;
    while (end - in >= kGroupIn && outEnd - out >= kGroupOut) {
        uint32_t control = (in[0] | (in[1] << 8)) | 0x10000u;  // the bit above the group marks its end
        in += 2;
        for (;;) {
            const unsigned run = static_cast<unsigned>(std::countr_zero(control));
            std::memcpy(out, in, 16);
            out += run;
            in += run;
            control >>= run;
            if (control == 1) break;
            const size_t offset = ((in[0] & 0xF0u) << 4) | in[1];
            const size_t len = (in[0] & 0x0Fu) + 1;
            if (offset == 0 || offset > static_cast<size_t>(out - floor)) {
                error = CodecError::BadOffset;
                goto done;
            }
            in += 2;
            CopyWide(out, offset);
            out += len;
            control >>= 1;
        }
    }
done:
    c = {in, out};
    return error;
}

// To the end of the input, every item checked on its own: the last groups,
// and output close to its capacity.
CodecError UnpackChecked(Cursor& c, const uint8_t* end, const uint8_t* floor, const uint8_t* outEnd) {
    while (c.in < end) {
        if (end - c.in < 2) return CodecError::Truncated;
        uint32_t control = c.in[0] | (c.in[1] << 8);
        c.in += 2;
        for (unsigned i = 0; i < 16 && c.in < end; ++i, control >>= 1) {
            if (control & 1) {
                if (end - c.in < 2) return CodecError::Truncated;
                const size_t offset = ((c.in[0] & 0xF0u) << 4) | c.in[1];
                const size_t len = (c.in[0] & 0x0Fu) + 1;
                if (offset == 0 || offset > static_cast<size_t>(c.out - floor)) return CodecError::BadOffset;
                if (static_cast<size_t>(outEnd - c.out) < len) return CodecError::PastCapacity;
                c.in += 2;
                const uint8_t* from = c.out - offset;
                for (size_t k = 0; k < len; ++k) c.out[k] = from[k];
                c.out += len;
            } else {
                if (c.out == outEnd) return CodecError::PastCapacity;
                *c.out++ = *c.in++;
            }
        }
    }
    return CodecError::None;
}

CodecResult Unpack(const uint8_t* in, const uint8_t* end, uint8_t* start, size_t capacity) {
    Cursor c{in, start};
    CodecError error = UnpackWide(c, end, start, start + capacity);
    if (error == CodecError::None) error = UnpackChecked(c, end, start, start + capacity);
    return {static_cast<size_t>(c.out - start), error};
}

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

const char* CodecErrorText(CodecError error) {
    switch (error) {
        case CodecError::None:
            return "no error";
        case CodecError::TooShort:
            return "packed data shorter than its header";
        case CodecError::Truncated:
            return "packed data cut off inside an item";
        case CodecError::BadOffset:
            return "copy item reaches before the start of the data";
        case CodecError::PastCapacity:
            return "data larger than its buffer";
        case CodecError::ShortTextLine:
            return "text line shorter than its length character says";
        case CodecError::OutputFailed:
            return "output could not be written";
    }
    return "unknown error";
}

size_t PackBlock(const uint8_t* source, size_t length, uint8_t* destination) {
    if (length <= kItemMax) return Store(source, length, destination);  // the packer would store them anyway
    if (length < (size_t{1} << 32) - 2 * kHashEntries) return Pack<uint32_t>(source, length, destination);
    return Pack<uint64_t>(source, length, destination);
}

std::optional<size_t> PackBlockTo(const uint8_t* source, size_t length,
                                  const std::function<bool(const uint8_t*, size_t)>& sink) {
    auto stored = [&]() -> std::optional<size_t> {
        const uint8_t header[kHeaderBytes] = {kFlagStored, 0, 0, 0};
        if (!sink(header, kHeaderBytes) || (length && !sink(source, length))) return std::nullopt;
        return length + kHeaderBytes;
    };
    if (length <= kItemMax) return stored();
    // Text that packs to about half is sure to be final after about a fifth
    // of its input, with about a tenth of it held.
    const size_t hold = length / 4 + kPackPiece;
    const size_t windowSize = std::min(hold + kPackPiece + 2 * kWideSpan, PackedCapacity(length));
    const std::unique_ptr<uint8_t[]> window(new uint8_t[windowSize]);  // written before it is read
    for (const bool knownFinal : {false, true}) {
        PackStream stream{&sink, hold, knownFinal};
        const size_t n = length < (size_t{1} << 32) - 2 * kHashEntries
                             ? Pack<uint32_t>(source, length, window.get(), &stream)
                             : Pack<uint64_t>(source, length, window.get(), &stream);
        if (stream.failed) return std::nullopt;
        if (n == kStoredResult) return stored();
        if (!stream.dropped) return n;
    }
    return std::nullopt;  // not reached: the second pass hands everything on
}

CodecResult UnpackBlock(const uint8_t* source, size_t packedLength, uint8_t* destination, size_t capacity) {
    if (packedLength < kHeaderBytes) return {0, CodecError::TooShort};
    const size_t body = packedLength - kHeaderBytes;
    if (source[0] == kFlagStored) {
        if (body > capacity) return {0, CodecError::PastCapacity};
        if (body) std::memcpy(destination, source + kHeaderBytes, body);
        return {body, CodecError::None};
    }
    return Unpack(source + kHeaderBytes, source + packedLength, destination, capacity);
}

const uint8_t* StoredContent(const uint8_t* source, size_t packedLength) {
    return packedLength >= kHeaderBytes && source[0] == kFlagStored ? source + kHeaderBytes : nullptr;
}

CodecResult UnpackBlockTo(const uint8_t* source, size_t packedLength,
                          const std::function<bool(const uint8_t*, size_t)>& sink) {
    if (packedLength < kHeaderBytes) return {0, CodecError::TooShort};
    const size_t body = packedLength - kHeaderBytes;
    if (const uint8_t* stored = StoredContent(source, packedLength)) {
        if (body && !sink(stored, body)) return {0, CodecError::OutputFailed};
        return {body, CodecError::None};
    }
    // A window that stays in the cache (in L2, beside the input streaming
    // by): the history copy items may reach, then a piece of output. Each
    // full piece is handed on and the window starts over with the last 4 KiB
    // behind it.
    // A small block gets a window of no more than it can unpack to.
    constexpr size_t kHistory = kMaxOffset + 1, kPiece = size_t{1} << 18;
    const size_t windowSize = std::min(kHistory + kPiece, UnpackedCapacity(packedLength) + kGroupOut + 8 * kGroupIn);
    const std::unique_ptr<uint8_t[]> window(new uint8_t[windowSize]);  // every byte is written before it is read
    uint8_t* const base = window.get();
    const uint8_t* const end = source + packedLength;
    Cursor c{source + kHeaderBytes, base};
    uint8_t* pending = base;  // the first byte not yet handed on
    size_t handed = 0;
    auto handOn = [&]() {
        const size_t n = static_cast<size_t>(c.out - pending);
        handed += n;
        return n == 0 || sink(pending, n);
    };
    auto startOver = [&]() {
        const size_t keep = std::min(static_cast<size_t>(c.out - base), kHistory);
        std::memmove(base, c.out - keep, keep);
        c.out = pending = base + keep;
    };
    CodecError error;
    for (;;) {
        error = UnpackWide(c, end, base, base + windowSize);
        if (error != CodecError::None || end - c.in < kGroupIn) break;
        if (!handOn()) return {handed, CodecError::OutputFailed};
        startOver();
    }
    // The last groups give at most 16 bytes for every 2 they take.
    if (error == CodecError::None) {
        if (base + windowSize - c.out < 8 * kGroupIn) {
            if (!handOn()) return {handed, CodecError::OutputFailed};
            startOver();
        }
        error = UnpackChecked(c, end, base, base + windowSize);
    }
    if (!handOn()) return {handed, CodecError::OutputFailed};
    return {handed, error};
}

CodecResult UnpackedSize(const uint8_t* source, size_t packedLength) {
    if (packedLength < kHeaderBytes) return {0, CodecError::TooShort};
    if (source[0] == kFlagStored) return {packedLength - kHeaderBytes, CodecError::None};
    return Count(source + kHeaderBytes, source + packedLength);
}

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

std::string PackBlock(std::string_view content) {
    std::string packed(PackedCapacity(content.size()), '\0');
    const size_t n = PackBlock(reinterpret_cast<const uint8_t*>(content.data()), content.size(),
                               reinterpret_cast<uint8_t*>(packed.data()));
    packed.resize(n);
    return packed;
}

std::optional<std::string> UnpackBlock(std::string_view packed, size_t maxSize) {
    // One pass, the pieces appended as they come; past maxSize it stops.
    std::string data;
    const CodecResult r = UnpackBlockTo(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(),
                                        [&](const uint8_t* piece, size_t n) {
                                            if (n > maxSize - data.size()) return false;
                                            data.append(reinterpret_cast<const char*>(piece), n);
                                            return true;
                                        });
    if (!r.ok()) return std::nullopt;
    return data;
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
