#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "protocol/block_codec.h"
#include "protocol/block_codec_bytes.h"

using namespace block_codec_detail;

namespace {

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
