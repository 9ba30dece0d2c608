// The codec's piecewise forms (output handed on as it is made) and the
// unpacker's wide copies, against plain byte-by-byte unpacking.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "packed_items.h"
#include "protocol/block_codec.h"
#include "support/random_bytes.h"
#include "wordy_text.h"

namespace {

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// What a sink was handed, piece by piece.
struct Pieces {
    std::string all;
    size_t count = 0;
    size_t refuseAt = SIZE_MAX;  // the piece (from 0) the sink refuses
    std::function<bool(const uint8_t*, size_t)> sink() {
        return [this](const uint8_t* p, size_t n) {
            if (count++ == refuseAt) return false;
            all.append(reinterpret_cast<const char*>(p), n);
            return true;
        };
    }
};

// Unpacking as the format says, one item at a time.
std::string PlainUnpack(const std::string& packed) {
    if (packed[0] == 1) return packed.substr(4);
    std::string out;
    for (const Item& item : Items(packed)) {
        if (!item.copy) out += item.literal;
        for (size_t k = 0; item.copy && k < item.length; ++k) out += out[out.size() - item.offset];
    }
    return out;
}

// A valid compressed body of about n output bytes that the packer would not
// write: copy items of every offset from 1 up (most of them short, where a
// copy overlaps its own output) and every length, among runs of literals.
std::string HandPacked(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string packed(4, '\0');
    size_t produced = 0;
    while (produced < n) {
        const size_t place = packed.size();
        packed.append(2, '\0');
        unsigned control = 0;
        for (int b = 0; b < 16; ++b) {
            if (produced >= 1 && rng() % 3) {
                const size_t reach = std::min<size_t>(produced, 4095);
                const size_t offset = 1 + (rng() % 2 ? rng() % std::min<size_t>(reach, 24) : rng() % reach);
                const size_t length = 3 + rng() % 14;
                packed += static_cast<char>(((offset & 0xF00) >> 4) | (length - 1));
                packed += static_cast<char>(offset & 0xFF);
                control |= 1u << b;
                produced += length;
            } else {
                packed += static_cast<char>(rng());
                ++produced;
            }
        }
        packed[place] = static_cast<char>(control & 0xFF);
        packed[place + 1] = static_cast<char>(control >> 8);
    }
    return packed;
}

TEST(BlockCodecPieces, WideCopiesAgreeWithPlainUnpacking) {
    // Sizes around the point where the unpacker leaves its wide groups for
    // checked items, and well past it.
    for (uint32_t seed = 0; seed < 400; ++seed) {
        const std::string packed = HandPacked(seed < 300 ? seed : 20000 + seed * 97, seed);
        const std::string expected = PlainUnpack(packed);
        EXPECT_EQ(UnpackedSize(Bytes(packed), packed.size()).length, expected.size());
        // Exactly the room it needs, and a guard zone after it untouched.
        std::vector<uint8_t> out(expected.size() + 64, 0xEE);
        const CodecResult r = UnpackBlock(Bytes(packed), packed.size(), out.data(), expected.size());
        ASSERT_TRUE(r.ok()) << seed;
        ASSERT_EQ(std::string(out.begin(), out.begin() + static_cast<ptrdiff_t>(r.length)), expected) << seed;
        for (size_t i = expected.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << seed;
        Pieces pieces;
        ASSERT_TRUE(UnpackBlockTo(Bytes(packed), packed.size(), pieces.sink()).ok());
        ASSERT_EQ(pieces.all, expected) << seed;
        ASSERT_EQ(UnpackBlock(packed), expected) << seed;
    }
}

TEST(BlockCodecPieces, PiecesMakeTheWholeBlock) {
    // Text that packs (held, then handed on), data that is stored, data that
    // looks incompressible long enough to be dropped and then packs after all,
    // and the smallest inputs.
    const std::vector<std::string> contents = {Wordy(5 << 20, 1),
                                               RandomBytes(3 << 20, 2),
                                               RandomBytes(5 << 20, 3) + std::string(3 << 20, 'z'),
                                               Wordy(1000, 4),
                                               "abc",
                                               ""};
    for (const std::string& content : contents) {
        const std::string packed = PackBlock(content);
        Pieces packedPieces;
        EXPECT_EQ(PackBlockTo(Bytes(content), content.size(), packedPieces.sink()), packed.size());
        ASSERT_EQ(packedPieces.all, packed) << content.size();
        Pieces unpacked;
        const CodecResult r = UnpackBlockTo(Bytes(packed), packed.size(), unpacked.sink());
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.length, content.size());
        ASSERT_EQ(unpacked.all, content) << content.size();
        if (content.size() > (4 << 20)) {
            // Megabytes are handed on in more than one piece.
            EXPECT_GT(packedPieces.count, 1u);
            EXPECT_GT(unpacked.count, 1u);
        }
    }
}

TEST(BlockCodecPieces, ASinkThatRefusesStopsBoth) {
    const std::string content = Wordy(5 << 20, 5);
    const std::string packed = PackBlock(content);
    Pieces packing;
    packing.refuseAt = 1;
    EXPECT_FALSE(PackBlockTo(Bytes(content), content.size(), packing.sink()));
    EXPECT_EQ(packing.count, 2u);
    Pieces unpacking;
    unpacking.refuseAt = 1;
    const CodecResult r = UnpackBlockTo(Bytes(packed), packed.size(), unpacking.sink());
    EXPECT_EQ(r.error, CodecError::OutputFailed);
    EXPECT_EQ(unpacking.count, 2u);
}

TEST(BlockCodecPieces, DamageAfterTheFirstPiecesKeepsWhatCameBefore) {
    const std::string content = Wordy(3 << 20, 6);
    std::string packed = PackBlock(content);
    // Make the first item of a group in the body's second half, a copy item,
    // one of offset 0.
    size_t i = 4, at = 0, produced = 0, damagedAt = 0;
    while (i < packed.size()) {
        const unsigned control = static_cast<uint8_t>(packed[i]) | (static_cast<uint8_t>(packed[i + 1]) << 8);
        if (!at && i > packed.size() / 2 && (control & 1)) {
            at = i + 2;
            damagedAt = produced;
        }
        i += 2;
        for (int b = 0; b < 16 && i < packed.size(); ++b) {
            if (control >> b & 1) {
                produced += (static_cast<uint8_t>(packed[i]) & 0x0F) + 1;
                i += 2;
            } else {
                ++produced;
                ++i;
            }
        }
    }
    ASSERT_NE(at, 0u);
    packed[at] = static_cast<char>(packed[at] & 0x0F);
    packed[at + 1] = 0;
    Pieces pieces;
    const CodecResult r = UnpackBlockTo(Bytes(packed), packed.size(), pieces.sink());
    EXPECT_EQ(r.error, CodecError::BadOffset);
    EXPECT_EQ(r.length, damagedAt);
    EXPECT_EQ(pieces.all, content.substr(0, damagedAt));
    EXPECT_FALSE(UnpackBlock(packed));
}

}  // namespace
