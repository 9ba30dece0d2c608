#include "library/full_id3v2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "library/frame_text.h"
#include "library/id3v2.h"
#include "support/sandbox.h"

namespace {

using namespace std::string_literals;

std::string Plain32(std::uint32_t n) {
    return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}
std::string SyncSafe32(std::uint32_t n) {
    return {char(n >> 21 & 0x7f), char(n >> 14 & 0x7f), char(n >> 7 & 0x7f), char(n & 0x7f)};
}

// Frames of each version: identifier, size (plain in 2.2 and 2.3, sync-safe
// in 2.4), flags, body.
std::string Frame22(const std::string& id, const std::string& body) {
    const size_t n = body.size();
    return id + char(n >> 16) + char(n >> 8) + char(n) + body;
}
std::string Frame23(const std::string& id, const std::string& body, char format = 0) {
    return id + Plain32(static_cast<std::uint32_t>(body.size())) + '\0' + format + body;
}
std::string Frame24(const std::string& id, const std::string& body, char format = 0) {
    return id + SyncSafe32(static_cast<std::uint32_t>(body.size())) + '\0' + format + body;
}
// A text frame's body: the encoding byte, then the text.
std::string Text(char encoding, const std::string& text) {
    return encoding + text;
}
std::string Latin(const std::string& text) {
    return Text(0, text);
}
// The tag header and its frames, with some padding.
std::string Tag(int version, const std::string& frames, char flags = 0, size_t padding = 16) {
    const std::string body = frames + std::string(padding, '\0');
    return "ID3"s + char(version) + '\0' + flags + SyncSafe32(static_cast<std::uint32_t>(body.size())) + body;
}

// MPEG-1 layer III frames of silence: 417 bytes at 128 kbit/s, 44.1 kHz.
const std::string kFrame128 = "\xFF\xFB\x90\x64"s + std::string(413, '\0');
std::string Audio(int frames = 4) {
    std::string audio;
    for (int i = 0; i < frames; ++i) audio += kFrame128;
    return audio;
}

FullId3v2 ReadFile(const Sandbox& box, const std::string& bytes) {
    box.write("song.mp3", bytes);
    FullId3v2 tag;
    tag.Read(box.path("song.mp3"));
    return tag;
}

struct Fields {
    std::string title, artist, album, year, comment;
};

struct TagCase {
    const char* name;
    std::string file;
    Fields fields;
};

void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.name;
}

class FullTagCases : public ::testing::TestWithParam<TagCase> {};

TEST_P(FullTagCases, GiveTheTagsTexts) {
    Sandbox box(Sandbox::Empty);
    const FullId3v2 tag = ReadFile(box, GetParam().file);
    EXPECT_TRUE(tag.valid) << tag.errorText;
    EXPECT_EQ(tag.damage, "");
    EXPECT_EQ(tag.title, GetParam().fields.title);
    EXPECT_EQ(tag.artist, GetParam().fields.artist);
    EXPECT_EQ(tag.album, GetParam().fields.album);
    EXPECT_EQ(tag.year, GetParam().fields.year);
    EXPECT_EQ(tag.comment, GetParam().fields.comment);
    EXPECT_EQ(tag.fileSize, static_cast<std::int64_t>(GetParam().file.size()));
    EXPECT_EQ(tag.bitRate, 128);
}

const std::string k60 = "This title is sixty characters long, which is far too long!!";
const std::string kBigPicture = Frame24("APIC", "\0image/png\0\x03\0"s + std::string(300000, '\xFF'));

INSTANTIATE_TEST_SUITE_P(
    Cases, FullTagCases,
    ::testing::Values(
        TagCase{"Version23Latin1",
                Tag(3, Frame23("TIT2", Latin(k60)) + Frame23("TPE1", Latin("Band")) + Frame23("TALB", Latin("Album")) +
                           Frame23("TYER", Latin("1999")) + Frame23("COMM", Latin("engDesc\0The remark"s))) +
                    Audio(),
                {k60, "Band", "Album", "1999", "The remark"}},
        // A described comment is taken only when no other is there.
        TagCase{"CommentWithoutDescriptionWins",
                Tag(3, Frame23("TIT2", Latin("T")) + Frame23("TPE1", Latin("B")) +
                           Frame23("COMM", Latin("engNORM\0data"s)) + Frame23("COMM", Latin("lit\0Pastaba"s))) +
                    Audio(),
                {"T", "B", "", "", "Pastaba"}},
        TagCase{"ItunesCommentsAreNotTheUsers",
                Tag(3, Frame23("TIT2", Latin("T")) + Frame23("TPE1", Latin("B")) +
                           Frame23("COMM", Latin("engiTunNORM\0 0000"s)) + Frame23("COMM", Latin("engNote\0Kept"s))) +
                    Audio(),
                {"T", "B", "", "", "Kept"}},
        // Sizes of 128 and more are sync-safe in ID3v2.4.
        TagCase{"Version24SyncSafeSizes",
                Tag(4, Frame24("TIT2", Text(3, std::string(300, 'x'))) +
                           Frame24("TPE1", Text(3,
                                                "\xc5\xbd"
                                                "alvarinis")) +
                           Frame24("TDRC", Text(3, "2004-05-06T10:00"))) +
                    Audio(),
                {std::string(300, 'x'),
                 "\xc5\xbd"
                 "alvarinis",
                 "", "2004", ""}},
        // iTunes wrote plain sizes: a byte with its high bit set, or a size
        // that only read plainly reaches the next frame.
        TagCase{"Version24PlainSizeWithHighBit",
                Tag(4, "TIT2"s + Plain32(201) + "\0\0"s + Latin(std::string(200, 'y')) + Frame24("TPE1", Latin("B"))) +
                    Audio(),
                {std::string(200, 'y'), "B", "", "", ""}},
        TagCase{"Version24PlainSizeThatFits",
                Tag(4, "TIT2"s + Plain32(257) + "\0\0"s + Latin(std::string(256, 'z')) + Frame24("TPE1", Latin("B"))) +
                    Audio(),
                {std::string(256, 'z'), "B", "", "", ""}},
        TagCase{"Version22",
                Tag(2, Frame22("TT2", Latin("Old Title")) + Frame22("TP1", Latin("Old Band")) +
                           Frame22("TAL", Latin("Old Album")) + Frame22("TYE", Latin("1988")) +
                           Frame22("COM", Latin("eng\0Old remark"s))) +
                    Audio(),
                {"Old Title", "Old Band", "Old Album", "1988", "Old remark"}},
        // Pictures before and after the texts are passed over by their size.
        TagCase{"PictureBeforeTheTexts",
                Tag(4, kBigPicture + Frame24("TIT2", Latin("After")) + Frame24("TPE1", Latin("B"))) + Audio(),
                {"After", "B", "", "", ""}},
        TagCase{"PictureAfterTheTexts",
                Tag(4, Frame24("TIT2", Latin("Before")) + Frame24("TPE1", Latin("B")) + kBigPicture) + Audio(),
                {"Before", "B", "", "", ""}},
        TagCase{"Version23ExtendedHeader",
                Tag(3, Plain32(6) + "\0\0\0\0\0\0"s + Frame23("TIT2", Latin("T")) + Frame23("TPE1", Latin("B")), 0x40) +
                    Audio(),
                {"T", "B", "", "", ""}},
        TagCase{"Version24ExtendedHeader",
                Tag(4, SyncSafe32(6) + "\x01\0"s + Frame24("TIT2", Latin("T")) + Frame24("TPE1", Latin("B")), 0x40) +
                    Audio(),
                {"T", "B", "", "", ""}},
        // Unsynchronised as a whole (2.3): FF 00 is FF, and the frame sizes
        // count the bytes after that.
        TagCase{"Version23UnsynchronisedTag",
                Tag(3,
                    "APIC"s + Plain32(6) + "\0\0"s + "\0\xFF\x00\xE0\xFF\x00\xFB\0"s + "TIT2"s + Plain32(4) + "\0\0"s +
                        "\0a\xFF\x00"
                        "b"s +
                        Frame23("TPE1", Latin("B")),
                    '\x80') +
                    Audio(),
                {"a\xFF"
                 "b",
                 "B", "", "", ""}},
        TagCase{"Version24UnsynchronisedFrame",
                Tag(4, Frame24("TIT2",
                               "\0a\xFF\x00"
                               "b"s,
                               0x02) +
                           Frame24("TPE1", Latin("B"))) +
                    Audio(),
                {"a\xFF"
                 "b",
                 "B", "", "", ""}},
        TagCase{
            "Version24DataLengthAndGroup",
            Tag(4, Frame24("TIT2", "\x07" + SyncSafe32(2) + Latin("T"), 0x41) + Frame24("TPE1", Latin("B"))) + Audio(),
            {"T", "B", "", "", ""}},
        TagCase{"Version24CompressedFrameIsPassedOver",
                Tag(4, Frame24("TIT2",
                               SyncSafe32(9) + "\x78\x9c"
                                               "xyz"s,
                               0x09) +
                           Frame24("TPE1", Latin("B"))) +
                    Audio(),
                {"", "B", "", "", ""}},
        TagCase{
            "Version24Footer",
            Tag(4, Frame24("TIT2", Latin("T")) + Frame24("TPE1", Latin("B")), 0x10) + "3DI\x04\0\0\0\0\0\0"s + Audio(),
            {"T", "B", "", "", ""}},
        // Encodings: UTF-16 with either byte order mark, UTF-16BE, UTF-8.
        TagCase{"Utf16LittleEndian",
                Tag(3, Frame23("TIT2", Text(1, "\xFF\xFE\x16\x01u\0o\0"s)) + Frame23("TPE1", Latin("B"))) + Audio(),
                {"\xc4\x96uo", "B", "", "", ""}},
        TagCase{"Utf16BigEndianMark",
                Tag(3, Frame23("TIT2", Text(1, "\xFE\xFF\x01\x16\0u\0o"s)) + Frame23("TPE1", Latin("B"))) + Audio(),
                {"\xc4\x96uo", "B", "", "", ""}},
        TagCase{
            "Utf16BigEndian",
            Tag(4, Frame24("TIT2", Text(2, "\x01\x16\0u\xD8\x3D\xDE\x00"s)) + Frame24("TPE1", Latin("B"))) + Audio(),
            {"\xc4\x96u\xf0\x9f\x98\x80", "B", "", "", ""}},
        // Several values joined; control characters gone, line breaks and
        // tabs become spaces, blanks at the ends go.
        TagCase{"SeveralValuesJoined",
                Tag(4, Frame24("TIT2", Latin("T")) + Frame24("TPE1", Text(1,
                                                                          "\xFF\xFE"
                                                                          "A\0\0\0\xFF\xFE"
                                                                          "B\0\0\0"s))) +
                    Audio(),
                {"T", "A/B", "", "", ""}},
        TagCase{"ControlCharactersGo",
                Tag(4, Frame24("TIT2", Latin(" One\rTwo\x01\x1f\x7f Three\t")) +
                           Frame24("TPE1", Text(3,
                                                "B\xc2\x85\xef\xbb\xbf"
                                                "and"))) +
                    Audio(),
                {"One Two Three", "Band", "", "", ""}},
        TagCase{"YearFromTdrlWhenNoOther",
                Tag(4, Frame24("TIT2", Latin("T")) + Frame24("TPE1", Latin("B")) + Frame24("TDRL", Latin("2001-02"))) +
                    Audio(),
                {"T", "B", "", "2001", ""}},
        TagCase{"YearOfTwoDigits",
                Tag(3, Frame23("TIT2", Latin("T")) + Frame23("TYER", Latin("99"))) + Audio(),
                {"T", "", "", "99", ""}},
        TagCase{"Latin1BytesKeptAsTheyAre",
                Tag(3, Frame23("TIT2", Latin("\xDE"
                                             "alvarinis")) +
                           Frame23("TPE1", Latin("B"))) +
                    Audio(),
                {"\xDE"
                 "alvarinis",
                 "B", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FullId3v2, BigFramesAreNotRead) {
    Sandbox box(Sandbox::Empty);
    const std::string picture = Frame24("APIC", "\0image/png\0\x03\0"s + std::string(4 << 20, 'p'));
    const FullId3v2 tag =
        ReadFile(box, Tag(4, Frame24("TIT2", Latin("T")) + picture + Frame24("TPE1", Latin("B"))) + Audio());
    EXPECT_EQ(tag.title, "T");
    EXPECT_EQ(tag.artist, "B");
    EXPECT_EQ(tag.bitRate, 128);
    EXPECT_LT(tag.bytesRead, 64 * 1024);
}

TEST(FullId3v2, TagLongerThanTheFileIsReadAsFarAsItGoes) {
    Sandbox box(Sandbox::Empty);
    std::string file = Tag(3, Frame23("TIT2", Latin("T")) + Frame23("TPE1", Latin("B")), 0, 0);
    file.replace(6, 4, SyncSafe32(100000));
    const FullId3v2 tag = ReadFile(box, file);
    EXPECT_TRUE(tag.valid);
    EXPECT_EQ(tag.title, "T");
    EXPECT_EQ(tag.artist, "B");
    EXPECT_EQ(tag.damage, "the tag is longer than the file");
    EXPECT_EQ(tag.bitRate, std::nullopt);
}

TEST(FullId3v2, DamagedFramesEndTheWalkAndSaySo) {
    Sandbox box(Sandbox::Empty);
    const FullId3v2 runsOver =
        ReadFile(box, Tag(3, Frame23("TIT2", Latin("T")) + "TPE1"s + Plain32(5000) + "\0\0\0B"s, 0, 0) + Audio());
    EXPECT_EQ(runsOver.title, "T");
    EXPECT_EQ(runsOver.artist, "");
    EXPECT_EQ(runsOver.damage, "frame TPE1 runs past the end of the tag");
    EXPECT_EQ(runsOver.bitRate, 128);

    const FullId3v2 garbage =
        ReadFile(box, Tag(3, Frame23("TIT2", Latin("T")) + "t\x01pe" + Plain32(2) + "\0\0\0B"s, 0, 0) + Audio());
    EXPECT_EQ(garbage.title, "T");
    EXPECT_EQ(garbage.damage, "no frame identifier at byte 22");
}

TEST(FullId3v2, NoTagOrAnUnknownVersion) {
    Sandbox box(Sandbox::Empty);
    const FullId3v2 none = ReadFile(box, Audio());
    EXPECT_FALSE(none.valid);
    EXPECT_EQ(none.errorText, "No valid TAG found. Read ");
    EXPECT_EQ(none.bitRate, 128);
    EXPECT_EQ(none.fileSize, static_cast<std::int64_t>(Audio().size()));

    const FullId3v2 five = ReadFile(box, "ID3\x05\0\0\0\0\0\x20"s + std::string(32, '\0') + Audio());
    EXPECT_FALSE(five.valid);
    EXPECT_EQ(five.errorText, "Unsupported ID3v2 version 5");

    FullId3v2 gone;
    gone.Read(box.path("gone.mp3"));
    EXPECT_FALSE(gone.valid);
    EXPECT_EQ(gone.errorText, "Unable to read data from file");
}

TEST(FullId3v2, LeavesNoTrace) {
    Sandbox box(Sandbox::Empty);
    ReadFile(box, Tag(3, Frame23("TIT2", Latin("T"))) + Audio());
    EXPECT_FALSE(box.exists("id3v2.txt"));
}

TEST(FrameText, FieldsAreCutWithoutSplittingACharacter) {
    std::string text;
    for (int i = 0; i < 600; ++i) text += "\xc5\xbe";  // "ž", two bytes
    const std::string field = CleanFrameText("x" + text);
    EXPECT_EQ(field.size(), kMaxFieldBytes);
    EXPECT_EQ(field.back(), '\xbe');
    EXPECT_EQ(CleanFrameText(std::string(2000, 'a')).size(), kMaxFieldBytes);
}

}  // namespace
