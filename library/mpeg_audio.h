#pragma once
// The bit rate of an MP3 file from its first MPEG audio frame: the frame
// header's rate, or for a VBR file the average its Xing or VBRI header gives.

#include <cstdint>
#include <optional>
#include <string_view>

class FileWindow;

struct MpegFrameHeader {
    int version = 0;  // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int layer = 0;    // 1, 2 or 3
    int bitRate = 0;  // kbit/s
    int sampleRate = 0;
    bool padding = false;
    bool crc = false;
    bool mono = false;
    int frameLength = 0;  // bytes, header included
    int samplesPerFrame = 0;
};

// The header at the start of `bytes` (at least 4), or none when they are not
// one (free-format rates, which cannot be measured, included).
std::optional<MpegFrameHeader> ParseFrameHeader(std::string_view bytes);

// The average bit rate in kbit/s that a Xing ("Xing", not the "Info" of a
// constant rate) or VBRI header in the frame at the start of `frame` gives,
// rounded up: a file of "128" never averages more than 128 kbit/s, which is
// how the search's bound "at most N kbit/s" reads it. `audioBytes` is the
// length of the audio from this frame on, used when the header omits it.
std::optional<int> VariableBitRate(const MpegFrameHeader& header, std::string_view frame, std::int64_t audioBytes);

// The bit rate of the audio that begins at or after `from` and ends before
// `end`: the first frame header followed by another like it (or by the end),
// searched within a bounded span; none when there is no such frame.
std::optional<int> MeasureBitRate(FileWindow& file, std::int64_t from, std::int64_t end);
