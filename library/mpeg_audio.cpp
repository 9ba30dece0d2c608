#include "library/mpeg_audio.h"

#include <algorithm>
#include <string>

#include "library/file_window.h"

namespace {

// Indexes 1 to 14 of the header's bit-rate field, in kbit/s.
constexpr int kRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2 and 2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2 and 2.5 layers II, III
};
constexpr int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// How far past the tag the first frame is looked for: junk or padding that
// a tagger left longer than this is not a music file worth guessing at.
constexpr std::int64_t kSearchSpan = 128 * 1024;
constexpr std::size_t kSearchBlock = 16 * 1024;

std::uint32_t BigEndian32(std::string_view b, std::size_t at) {
    return std::uint32_t(static_cast<unsigned char>(b[at])) << 24 |
           std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16 |
           std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8 |
           std::uint32_t(static_cast<unsigned char>(b[at + 3]));
}

// Rounded up, in whole kbit/s.
int KbitPerSecond(std::uint64_t bytes, std::uint64_t samples, const MpegFrameHeader& header) {
    const std::uint64_t bits = bytes * 8 * static_cast<std::uint64_t>(header.sampleRate);
    const std::uint64_t per = samples * 1000;
    return static_cast<int>((bits + per - 1) / per);
}

bool SameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

}  // namespace

std::optional<MpegFrameHeader> ParseFrameHeader(std::string_view bytes) {
    if (bytes.size() < 4) return std::nullopt;
    const unsigned char b1 = static_cast<unsigned char>(bytes[1]);
    const unsigned char b2 = static_cast<unsigned char>(bytes[2]);
    const unsigned char b3 = static_cast<unsigned char>(bytes[3]);
    if (static_cast<unsigned char>(bytes[0]) != 0xFF || (b1 & 0xE0) != 0xE0) return std::nullopt;
    const int versionBits = (b1 >> 3) & 3;
    const int layerBits = (b1 >> 1) & 3;
    const int rateIndex = b2 >> 4;
    const int sampleIndex = (b2 >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3)
        return std::nullopt;
    MpegFrameHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    const int table = h.version == 1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    h.bitRate = kRates[table][rateIndex];
    h.sampleRate = kSampleRates[h.version == 1 ? 0 : h.version == 2 ? 1 : 2][sampleIndex];
    h.padding = (b2 >> 1) & 1;
    h.crc = (b1 & 1) == 0;
    h.mono = (b3 >> 6) == 3;
    if (h.layer == 1) {
        h.samplesPerFrame = 384;
        h.frameLength = (12 * h.bitRate * 1000 / h.sampleRate + h.padding) * 4;
    } else {
        const bool half = h.layer == 3 && h.version != 1;
        h.samplesPerFrame = half ? 576 : 1152;
        h.frameLength = (half ? 72 : 144) * h.bitRate * 1000 / h.sampleRate + h.padding;
    }
    return h;
}

std::optional<int> VariableBitRate(const MpegFrameHeader& header, std::string_view frame, std::int64_t audioBytes) {
    if (header.layer == 3) {
        // The Xing header follows the side information.
        const std::size_t side = header.version == 1 ? (header.mono ? 17 : 32) : (header.mono ? 9 : 17);
        for (const std::size_t at : {4 + side, 4 + side + 2}) {
            if (frame.size() < at + 16) continue;
            const std::string_view id = frame.substr(at, 4);
            if (id == "Info") return std::nullopt;  // a constant rate: the header's own
            if (id != "Xing") continue;
            const std::uint32_t flags = BigEndian32(frame, at + 4);
            if (!(flags & 1)) return std::nullopt;
            const std::uint32_t frames = BigEndian32(frame, at + 8);
            std::uint64_t bytes = static_cast<std::uint64_t>(audioBytes > 0 ? audioBytes : 0);
            if (flags & 2) bytes = BigEndian32(frame, at + 12);
            // The counts take in this frame's bytes but not the frame itself,
            // which holds no sound.
            const std::uint64_t own = static_cast<std::uint64_t>(header.frameLength);
            bytes = bytes > own ? bytes - own : 0;
            const std::uint64_t samples = std::uint64_t(frames) * static_cast<std::uint64_t>(header.samplesPerFrame);
            if (samples == 0 || bytes == 0) return std::nullopt;
            return KbitPerSecond(bytes, samples, header);
        }
    }
    // Fraunhofer's VBRI header stands 32 bytes after the frame header.
    if (frame.size() >= 36 + 18 && frame.substr(36, 4) == "VBRI") {
        const std::uint32_t bytes = BigEndian32(frame, 36 + 10);
        const std::uint32_t frames = BigEndian32(frame, 36 + 14);
        if (frames && bytes)
            return KbitPerSecond(bytes, std::uint64_t(frames) * static_cast<std::uint64_t>(header.samplesPerFrame),
                                 header);
    }
    return std::nullopt;
}

std::optional<int> MeasureBitRate(FileWindow& file, std::int64_t from, std::int64_t end) {
    if (from < 0) from = 0;
    const std::int64_t last = std::min(end, from + kSearchSpan);
    std::string block;
    for (std::int64_t at = from; at + 4 <= last;) {
        // A copy: the checks below read through the same window.
        block.assign(file.At(at, kSearchBlock));
        if (block.size() < 4) break;
        for (std::size_t i = 0; i + 4 <= block.size() && at + static_cast<std::int64_t>(i) + 4 <= last; ++i) {
            if (static_cast<unsigned char>(block[i]) != 0xFF) continue;
            const std::optional<MpegFrameHeader> header = ParseFrameHeader(std::string_view(block).substr(i, 4));
            if (!header) continue;
            const std::int64_t candidate = at + static_cast<std::int64_t>(i);
            const std::int64_t next = candidate + header->frameLength;
            bool confirmed = next + 4 > end;  // the only frame before the end
            if (!confirmed) {
                const std::optional<MpegFrameHeader> following = ParseFrameHeader(file.At(next, 4));
                confirmed = following && SameStream(*header, *following);
            }
            if (!confirmed) continue;
            const std::string_view frame = file.At(candidate, static_cast<std::size_t>(header->frameLength));
            if (const std::optional<int> average = VariableBitRate(*header, frame, end - candidate)) return average;
            return header->bitRate;
        }
        at += static_cast<std::int64_t>(block.size()) - 3;
    }
    return std::nullopt;
}
