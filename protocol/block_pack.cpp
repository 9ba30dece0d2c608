#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "protocol/block_codec.h"
#include "protocol/block_codec_bytes.h"

using namespace block_codec_detail;

namespace {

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

}  // namespace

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

std::string PackBlock(std::string_view content) {
    std::string packed(PackedCapacity(content.size()), '\0');
    const size_t n = PackBlock(reinterpret_cast<const uint8_t*>(content.data()), content.size(),
                               reinterpret_cast<uint8_t*>(packed.data()));
    packed.resize(n);
    return packed;
}
