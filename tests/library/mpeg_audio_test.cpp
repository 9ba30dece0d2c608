#include "library/mpeg_audio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "library/file_window.h"
#include "support/sandbox.h"

namespace {

using namespace std::string_literals;

std::string Be32(std::uint32_t n) {
    return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}

// A frame of `length` bytes after its four header bytes.
std::string Frame(const std::string& header, size_t length, const std::string& body = "") {
    std::string frame = header + body;
    frame.resize(length, '\0');
    return frame;
}
const std::string kMpeg1At128 = "\xFF\xFB\x90\x64";   // 417 bytes, 44.1 kHz stereo
const std::string kMpeg1At320 = "\xFF\xFB\xE0\x64";   // 1044 bytes
const std::string kMpeg2At64 = "\xFF\xF3\x80\x64";    // 208 bytes, 22.05 kHz
const std::string kLayer2At192 = "\xFF\xFD\xA4\x04";  // MPEG-1 layer II, 48 kHz: 576 bytes

std::string Frames(const std::string& header, size_t length, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += Frame(header, length);
    return out;
}

// 1000 frames of 1152 samples at 44.1 kHz holding 626,938 bytes of sound
// average 191.9997 kbit/s, so 192.
const std::string kVbrCounts = Be32(3) + Be32(1000) + Be32(626938 + 417);

struct RateCase {
    const char* name;
    std::string file;
    std::optional<int> kbitPerSecond;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class BitRateCases : public ::testing::TestWithParam<RateCase> {};

TEST_P(BitRateCases, ComeFromTheFirstFrame) {
    Sandbox box(Sandbox::Empty);
    box.write("a.mp3", GetParam().file);
    const int fd = ::open(box.path("a.mp3").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    FileWindow file(fd, static_cast<std::int64_t>(GetParam().file.size()));
    EXPECT_EQ(MeasureBitRate(file, 0, file.size()), GetParam().kbitPerSecond);
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitRateCases,
    ::testing::Values(
        RateCase{"Mpeg1Layer3", Frames(kMpeg1At128, 417, 3), 128},
        RateCase{"Mpeg1Layer3At320", Frames(kMpeg1At320, 1044, 3), 320},
        RateCase{"Mpeg2Layer3", Frames(kMpeg2At64, 208, 3), 64},
        RateCase{"Mpeg1Layer2", Frames(kLayer2At192, 576, 3), 192},
        RateCase{"OneFrameToTheEnd", Frame(kMpeg1At128, 417), 128},
        // Xing after the 32 bytes of stereo side information; "Info" marks a
        // constant rate, whose header tells it.
        RateCase{"XingAverage",
                 Frame(kMpeg1At128, 417, std::string(32, '\0') + "Xing" + kVbrCounts) + Frames(kMpeg1At320, 1044, 2),
                 192},
        RateCase{"InfoIsTheHeadersRate",
                 Frame(kMpeg1At128, 417, std::string(32, '\0') + "Info" + kVbrCounts) + Frames(kMpeg1At128, 417, 2),
                 128},
        RateCase{"VbriAverage",
                 Frame(kMpeg1At128, 417, std::string(32, '\0') + "VBRI\0\x01\0\0\0\x50"s + Be32(626938) + Be32(1000)) +
                     Frames(kMpeg1At128, 417, 2),
                 192},
        // A header not followed by another is not taken.
        RateCase{"FalseSyncPassedOver", kMpeg1At320 + std::string(20, 'x') + Frames(kMpeg1At128, 417, 3), 128},
        RateCase{"NoAudio", std::string(2000, 'x'), std::nullopt},
        RateCase{"AllOnes", std::string(500, '\xFF'), std::nullopt},
        RateCase{"FreeFormatCannotBeMeasured", Frames("\xFF\xFB\x00\x64", 417, 3), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitRate, SearchStartsWhereItIsToldAndIsBounded) {
    Sandbox box(Sandbox::Empty);
    const std::string file = Frames(kMpeg1At320, 1044, 2) + Frames(kMpeg1At128, 417, 3);
    box.write("a.mp3", file);
    const int fd = ::open(box.path("a.mp3").c_str(), O_RDONLY);
    FileWindow window(fd, static_cast<std::int64_t>(file.size()));
    EXPECT_EQ(MeasureBitRate(window, 2088, window.size()), 128);

    // Junk longer than the search's span before the first frame.
    const std::string late = std::string(200 * 1024, 'x') + Frames(kMpeg1At128, 417, 3);
    box.write("b.mp3", late);
    const int lateFd = ::open(box.path("b.mp3").c_str(), O_RDONLY);
    FileWindow lateWindow(lateFd, static_cast<std::int64_t>(late.size()));
    EXPECT_EQ(MeasureBitRate(lateWindow, 0, lateWindow.size()), std::nullopt);
    ::close(fd);
    ::close(lateFd);
}

}  // namespace
