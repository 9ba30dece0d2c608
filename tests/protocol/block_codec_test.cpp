#include "protocol/block_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "packed_items.h"
#include "support/random_bytes.h"
#include "wordy_text.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
std::string FromBytes(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

struct Fixed {
    const char* name;
    std::string content;
    Bytes packed;
    Bytes text;
};

class BlockCodecFixed : public ::testing::TestWithParam<Fixed> {};

TEST_P(BlockCodecFixed, PacksAndEncodesToTheExactBytes) {
    const Fixed& c = GetParam();
    const std::string packed = PackBlock(c.content);
    EXPECT_EQ(ToBytes(packed), c.packed);
    if (c.text.empty()) return;
    const std::string text = EncodeText(packed);
    EXPECT_EQ(ToBytes(text), c.text);
    EXPECT_EQ(text.size(), EncodedTextLength(packed.size()));
    EXPECT_EQ(DecodeText(text), packed);
    EXPECT_EQ(UnpackBlock(packed), c.content);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockCodecFixed,
    ::testing::Values(
        Fixed{"abc",
              "abc",
              {0x01, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63},
              {0x27, 0x60, 0x30, 0x60, 0x60, 0x60, 0x26, 0x25, 0x42, 0x38, 0x50, 0x60, 0x60, 0x0D, 0x0A}},
        Fixed{
            "empty", "", {0x01, 0x00, 0x00, 0x00}, {0x24, 0x60, 0x30, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x0D, 0x0A}},
        Fixed{"a17",
              std::string(17, 'a'),
              {0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x61, 0x0F, 0x01},
              {0x29, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x28, 0x60, 0x38, 0x30, 0x5C, 0x21, 0x0D, 0x0A}},
        Fixed{"abc8",
              "abcabcabcabcabcabcabcabc",
              {0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x61, 0x62, 0x63, 0x0F, 0x03, 0x62, 0x63, 0x61, 0x62, 0x63},
              {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockCodec, StoresEveryInputOfSixteenBytesOrFewer) {
    for (size_t n = 0; n <= 16; ++n) {
        const std::string content(n, 'a');
        const std::string packed = PackBlock(content);
        EXPECT_EQ(packed, std::string("\x01\0\0\0", 4) + content) << n;
    }
}

TEST(BlockCodec, ThreeHundredAsPackToFiftySixBytesInTwoLines) {
    const std::string packed = PackBlock(std::string(300, 'a'));
    ASSERT_EQ(packed.size(), 56u);
    EXPECT_EQ(packed[0], 0);
    const std::string text = EncodeText(packed);
    ASSERT_EQ(text.size(), 63u + 1 + 4 * 4 + 2);
    EXPECT_EQ(text[0], 'M');
    EXPECT_EQ(text.substr(61, 2), "\r\n");
    EXPECT_EQ(text[63], static_cast<char>(32 + 11));
    EXPECT_EQ(UnpackBlock(packed), std::string(300, 'a'));
}

TEST(BlockCodec, RandomDataIsStored) {
    for (size_t n : {17u, 100u, 5000u}) {
        const std::string content = RandomBytes(n, static_cast<uint32_t>(n));
        const std::string packed = PackBlock(content);
        ASSERT_EQ(packed.size(), n + 4);
        EXPECT_EQ(packed.substr(0, 4), std::string("\x01\0\0\0", 4));
        EXPECT_EQ(packed.substr(4), content);
    }
}

TEST(BlockCodec, BytesWithTheHighBitsSetPackAndUnpack) {
    // Three such bytes make a hash factor whose product with the multiplier
    // does not fit an int: the sanitizer build stops on it unless the
    // arithmetic is unsigned.
    std::string content;
    for (int i = 0; i < 40; ++i) content += "\xff\xff\xff\xf8\x3a\xfe\x80";
    const std::string packed = PackBlock(content);
    EXPECT_EQ(packed[0], '\0');  // compressed: the repeats were found
    EXPECT_EQ(UnpackBlock(packed), content);
}

TEST(BlockCodec, SplitsLongMatchesAndNeverReachesBackFourThousandAndNinetySix) {
    // A random stretch of 4100 bytes repeated: its twin lies 4100 bytes back,
    // out of reach, so the second copy stays literal; the long run of x's
    // becomes copies of at most 16 bytes.
    const std::string chunk = RandomBytes(4100, 7);
    const std::string content = chunk + chunk + std::string(20000, 'x') + RandomBytes(300, 8);
    const std::string packed = PackBlock(content);
    ASSERT_EQ(packed[0], 0);
    size_t copies = 0, pos = 0, copiedInTwin = 0;
    for (const Item& item : Items(packed)) {
        if (item.copy) {
            ++copies;
            EXPECT_GE(item.offset, 1u);
            EXPECT_LE(item.offset, 4095u);
            EXPECT_GE(item.length, 3u);
            EXPECT_LE(item.length, 16u);
            if (pos >= 4100 && pos < 8200) copiedInTwin += item.length;
        }
        pos += item.length;
    }
    EXPECT_EQ(pos, content.size());
    EXPECT_LT(copiedInTwin, 100u);  // only chance three-byte repeats
    EXPECT_GE(copies, 20000u / 16);
    EXPECT_EQ(UnpackBlock(packed), content);
}

TEST(BlockCodec, WritesTheLastSixteenBytesAsLiterals) {
    const std::string content = Wordy(1000, 3);
    const std::vector<Item> items = Items(PackBlock(content));
    size_t pos = 0;
    for (const Item& item : items) {
        if (pos > content.size() - 16) {
            EXPECT_FALSE(item.copy) << pos;
        }
        pos += item.length;
    }
    EXPECT_EQ(pos, content.size());
}

// The packer written plainly, step by step, byte by byte: the fast packer
// must give the same bytes.
std::string PlainPack(const std::string& in) {
    const long n = static_cast<long>(in.size());
    std::string out(4, '\0');
    auto at = [&](long i) { return static_cast<unsigned>(static_cast<uint8_t>(in[i])); };
    std::vector<long> table(4096, -1);
    long controlPlace = 4;
    out.append(2, '\0');
    unsigned control = 0, count = 0;
    long pos = 0;
    auto storeControl = [&] {
        out[controlPlace] = static_cast<char>(control & 0xFF);
        out[controlPlace + 1] = static_cast<char>(control >> 8);
    };
    for (;;) {
        if (static_cast<long>(out.size()) > n) return std::string("\x01\0\0\0", 4) + in;
        int items = 16;
        bool literalOnly = false;
        if (pos > n - 256) {
            items = 1;
            if (pos > n - 16) {
                if (pos == n) break;
                literalOnly = true;
            }
        }
        for (int i = 0; i < items; ++i) {
            bool copied = false;
            if (!literalOnly) {
                const unsigned x = (((at(pos) << 4) ^ at(pos + 1)) << 4) ^ at(pos + 2);
                const unsigned h = (40543u * x >> 4) & 0xFFF;
                const long p = table[h];
                table[h] = pos;
                const long offset = pos - p;
                if (p >= 0 && offset != 0 && offset <= 4095 && in.compare(p, 3, in, pos, 3) == 0) {
                    long len = 3;
                    while (len < 16 && in[p + len] == in[pos + len]) ++len;
                    out += static_cast<char>(((offset & 0xF00) >> 4) + (len - 1));
                    out += static_cast<char>(offset & 0xFF);
                    pos += len;
                    control = (control >> 1) | 0x8000;
                    copied = true;
                }
            }
            if (!copied) {
                out += in[pos++];
                control >>= 1;
            }
            ++count;
        }
        if (count == 16) {
            storeControl();
            controlPlace = static_cast<long>(out.size());
            out.append(2, '\0');
            control = count = 0;
        }
    }
    control >>= 16 - count;
    storeControl();
    if (controlPlace + 2 == static_cast<long>(out.size())) out.resize(out.size() - 2);
    return out;
}

TEST(BlockCodec, GivesTheSameBytesAsThePlainPacker) {
    std::mt19937 rng(9);
    for (int round = 0; round < 400; ++round) {
        const size_t n = rng() % 3000;
        // Mixtures of text, runs and noise, so that both the compressed and
        // the stored ends are reached.
        std::string content;
        while (content.size() < n) {
            switch (rng() % 3) {
                case 0:
                    content += Wordy(rng() % 400, rng());
                    break;
                case 1:
                    content += std::string(rng() % 60, static_cast<char>(rng()));
                    break;
                default:
                    content += RandomBytes(rng() % 120, rng());
                    break;
            }
        }
        content.resize(n);
        ASSERT_EQ(PackBlock(content), PlainPack(content)) << round;
    }
    const std::string big = Wordy(300000, 4) + RandomBytes(4000, 5) + Wordy(50000, 6);
    EXPECT_EQ(PackBlock(big), PlainPack(big));
}

TEST(BlockCodec, GivesTheSameBytesAsThePlainPackerOnLargeMixtures) {
    // Long inputs whose character changes every few kilobytes, so that runs
    // of matches and of noise meet at every alignment, and sizes that end
    // just around the point where passes of 16 stop.
    std::mt19937 rng(21);
    for (int round = 0; round < 24; ++round) {
        const size_t n = 4000 + rng() % 120000;
        std::string content;
        while (content.size() < n) {
            const size_t part = 1 + rng() % 5000;
            switch (rng() % 4) {
                case 0:
                    content += Wordy(part, rng());
                    break;
                case 1:
                    content += std::string(part, static_cast<char>(rng()));
                    break;
                case 2:
                    content += RandomBytes(part, rng());
                    break;
                default:
                    // Noise, then bytes seen 4093 to 4097 back: at the edge
                    // of reach, and where a pass of literals came before.
                    content += RandomBytes(1 + rng() % 300, rng());
                    if (content.size() > 4100) content += content.substr(content.size() - 4093 - rng() % 5, part);
                    break;
            }
        }
        content.resize(n);
        ASSERT_EQ(PackBlock(content), PlainPack(content)) << round;
    }
    for (size_t n : {255u, 256u, 257u, 271u, 272u, 2303u, 2304u, 2305u, 4351u, 4352u, 4353u}) {
        const std::string content = Wordy(n, static_cast<uint32_t>(n));
        ASSERT_EQ(PackBlock(content), PlainPack(content)) << n;
    }
}

TEST(BlockCodec, ALoneMatchAmongNoiseIsFoundWhereverItFalls) {
    // Noise packs a pass of 16 literals at a time until one of its positions
    // has a match: three or four bytes repeated from up to 4095 back, at each
    // place in a pass, and a byte pair repeated at once (two positions of a
    // pass sharing a table entry).
    for (size_t at = 4400; at < 4400 + 48; ++at) {
        for (size_t back : {3u, 17u, 4095u}) {
            std::string content = RandomBytes(8000, static_cast<uint32_t>(at * 7 + back));
            content.replace(at, 4, content, at - back, 4);
            ASSERT_EQ(PackBlock(content), PlainPack(content)) << at << " " << back;
            content.replace(at + 200, 2, content, at + 198, 2);
            ASSERT_EQ(PackBlock(content), PlainPack(content)) << at << " " << back;
        }
    }
}

TEST(BlockCodec, RoundTripsEverySizeUpTo2000) {
    for (size_t n = 0; n <= 2000; ++n) {
        for (const std::string& content : {RandomBytes(n, static_cast<uint32_t>(n)), Wordy(n, static_cast<uint32_t>(n)),
                                           std::string(n, static_cast<char>(n))}) {
            const std::string packed = PackBlock(content);
            ASSERT_LE(packed.size(), n + 4);
            const std::string text = EncodeText(packed);
            ASSERT_EQ(text.size(), EncodedTextLength(packed.size()));
            const auto decoded = DecodeText(text);
            ASSERT_EQ(decoded, packed) << n;
            ASSERT_EQ(UnpackBlock(*decoded), content) << n;
        }
    }
}

TEST(BlockCodec, RoundTripsMegabytes) {
    for (const std::string& content :
         {Wordy(3 << 20, 11), RandomBytes(2 << 20, 12), Wordy(1 << 20, 13) + RandomBytes(1 << 20, 14)}) {
        const std::string packed = PackBlock(content);
        const auto decoded = DecodeText(EncodeText(packed));
        ASSERT_EQ(decoded, packed);
        ASSERT_EQ(UnpackBlock(*decoded), content);
    }
}

TEST(BlockCodec, UnpackRefusesDamagedData) {
    struct Case {
        const char* what;
        Bytes packed;
        CodecError error;
    };
    const std::vector<Case> cases = {
        {"shorter than the header", {0x00, 0x00}, CodecError::TooShort},
        {"copy before the output start", {0x00, 0, 0, 0, 0x02, 0x00, 0x61, 0x0F, 0x02}, CodecError::BadOffset},
        {"copy as the first item", {0x00, 0, 0, 0, 0x01, 0x00, 0x0F, 0x01}, CodecError::BadOffset},
        {"copy of offset 0", {0x00, 0, 0, 0, 0x02, 0x00, 0x61, 0x02, 0x00}, CodecError::BadOffset},
        {"copy item cut off", {0x00, 0, 0, 0, 0x02, 0x00, 0x61, 0x0F}, CodecError::Truncated},
        {"control word cut off", {0x00, 0, 0, 0, 0x00}, CodecError::Truncated},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(100);
        EXPECT_EQ(UnpackBlock(c.packed.data(), c.packed.size(), out.data(), out.size()).error, c.error) << c.what;
        EXPECT_EQ(UnpackedSize(c.packed.data(), c.packed.size()).error, c.error) << c.what;
        EXPECT_FALSE(UnpackBlock(FromBytes(c.packed))) << c.what;
    }
}

TEST(BlockCodec, UnpackStopsAtItsCapacity) {
    for (const std::string& content : {std::string(17, 'a'), Wordy(5000, 1), RandomBytes(500, 2)}) {
        const std::string packed = PackBlock(content);
        const auto* p = reinterpret_cast<const uint8_t*>(packed.data());
        // A guard zone after the capacity shows that nothing is written there.
        std::vector<uint8_t> out(content.size() + 300, 0xEE);
        const CodecResult r = UnpackBlock(p, packed.size(), out.data(), content.size() - 1);
        EXPECT_EQ(r.error, CodecError::PastCapacity);
        EXPECT_LE(r.length, content.size() - 1);
        for (size_t i = content.size() - 1; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << i;
        EXPECT_TRUE(UnpackBlock(p, packed.size(), out.data(), content.size()).ok());
        EXPECT_FALSE(UnpackBlock(packed, content.size() - 1));
    }
}

TEST(BlockCodec, HostileBodiesNeverFault) {
    // Random bodies behind a compressed flag: each either unpacks within its
    // capacity or is refused, and the size walk agrees with the unpacker.
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        std::string packed = RandomBytes(4 + rng() % 200, rng());
        packed[0] = 0;
        const auto* p = reinterpret_cast<const uint8_t*>(packed.data());
        const CodecResult size = UnpackedSize(p, packed.size());
        std::vector<uint8_t> out(size.ok() ? size.length : 64);
        const CodecResult r = UnpackBlock(p, packed.size(), out.data(), out.size());
        if (size.ok()) {
            EXPECT_TRUE(r.ok());
            EXPECT_EQ(r.length, size.length);
        } else {
            EXPECT_FALSE(r.ok());
        }
    }
}

TEST(BlockCodec, DecodeSkipsExtraCharactersBeforeTheLineEnd) {
    // "abc" with junk after the groups of each line, and a lone line feed kept as text.
    EXPECT_EQ(DecodeText("#86)C~~junk\r\n"), "abc");
    EXPECT_EQ(DecodeText("#86)C\r\n#86)C\r\n"), "abcabc");
    EXPECT_EQ(DecodeText("#86)C"), "abc");  // a last line without its line end
    EXPECT_EQ(DecodeText(""), "");
    EXPECT_EQ(DecodeText("`\r\n"), "");
}

TEST(BlockCodec, DecodeRefusesLinesShorterThanTheirCount) {
    for (const char* text : {"#86)\r\n", "#86)C\r\nM\r\n", "#86", "M"}) EXPECT_FALSE(DecodeText(text)) << text;
    // A full-length line with a carriage return among its group characters.
    std::string full = EncodeText(std::string(45, 'q'));
    ASSERT_EQ(full.size(), 63u);
    EXPECT_EQ(DecodeText(full), std::string(45, 'q'));
    full[30] = '\r';
    EXPECT_FALSE(DecodeText(full));
    uint8_t out[2];
    EXPECT_EQ(DecodeText("#86)C\r\n", out, sizeof out).error, CodecError::PastCapacity);
}

}  // namespace
