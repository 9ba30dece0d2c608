#include "library/id3v1.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "support/sandbox.h"

namespace {

using namespace std::string_literals;

// Some bytes of audio ahead of the tag, so the tag is not the whole file.
const std::string kAudio = "\xFF\xFB\x90\x64"s + std::string(300, '\0');

// A 128-byte tag with every field placed at its offset, as raw bytes.
struct TagBytes {
    std::string bytes = "TAG"s + std::string(125, '\0');
    TagBytes& Set(int offset, const std::string& field) {
        bytes.replace(offset, field.size(), field);
        return *this;
    }
    TagBytes& Title(const std::string& f) { return Set(3, f); }
    TagBytes& Artist(const std::string& f) { return Set(33, f); }
    TagBytes& Album(const std::string& f) { return Set(63, f); }
    TagBytes& Year(const std::string& f) { return Set(93, f); }
    TagBytes& Comment(const std::string& f) { return Set(97, f); }
};

ID3v1 ReadBytes(const Sandbox& box, const std::string& bytes) {
    box.write("song.mp3", bytes);
    ID3v1 tag;
    tag.Read(box.path("song.mp3"));
    return tag;
}

struct CleanCase {
    std::string input;
    int width;
    std::string expected;
};

void PrintTo(const CleanCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.input) << " width " << c.width;
}

class CleanTagTextCases : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanTagTextCases, TurnsLineBreaksIntoSpacesAndDropsTrailingSpaces) {
    std::string text = GetParam().input;
    CleanTagText(text.data(), GetParam().width);
    EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanTagTextCases,
    ::testing::Values(CleanCase{"Hello     ", 10, "Hello\0\0\0\0\0"s},
                      CleanCase{"Hello   \0\0"s, 10, "Hello   \0\0"s},  // spaces before zero padding stay
                      CleanCase{"x \0  "s, 5, "x \0\0\0"s},             // the trim stops at the zero byte
                      CleanCase{"a\rb\nc\td", 7, "a b c d"},
                      CleanCase{"ab\r\n", 4, "ab\0\0"s},  // line ends at the end become trailing spaces
                      CleanCase{"    ", 4, "\0\0\0\0"s}, CleanCase{"  lead", 6, "  lead"},
                      CleanCase{"ab  \t|\t ", 5, "ab\0\0\0|\t "s},  // bytes past the width are left alone
                      CleanCase{"", 0, ""}));

struct FieldCase {
    const char* name;
    std::string titleBytes;
    std::string title;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class Id3v1TitleCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Id3v1TitleCases, GiveTheCleanedTextUpToTheFirstZeroByte) {
    Sandbox box(Sandbox::Empty);
    ID3v1 tag = ReadBytes(box, kAudio + TagBytes().Title(GetParam().titleBytes).Artist("Band").bytes);
    ASSERT_TRUE(tag.valid) << tag.errorText;
    EXPECT_EQ(tag.title, GetParam().title);
    EXPECT_EQ(tag.artist, "Band");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Id3v1TitleCases,
    ::testing::Values(FieldCase{"SpacePadded", "Hello" + std::string(25, ' '), "Hello"},
                      FieldCase{"ZeroPadded", "Hello" + std::string(25, '\0'), "Hello"},
                      FieldCase{"SpacesBeforeZeros", "Hello   " + std::string(22, '\0'), "Hello   "},
                      FieldCase{"LineBreaksAndTab", "One\rTwo\nThree\tFour", "One Two Three Four"},
                      FieldCase{"AllSpaces", std::string(30, ' '), ""}, FieldCase{"LeadingZeroByte", "\0Hidden"s, ""},
                      FieldCase{"TextAfterZeroIgnored", "Ab\0Cd"s, "Ab"},
                      FieldCase{"FullWidth", std::string(30, 'x'), std::string(30, 'x')},
                      FieldCase{"EightBitKept", "Gri\xf0kus", "Gri\xf0kus"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Id3v1, ReadsEveryFieldFromItsOwnOffset) {
    Sandbox box(Sandbox::Empty);
    const std::string comment30 = "A comment that fills thirty!"s + "\x01\x0d";  // an older tag's 30-byte comment
    TagBytes tag;
    tag.Title(std::string(30, 'T'))
        .Artist(std::string(30, 'A'))
        .Album(std::string(30, 'L'))
        .Year("1999")
        .Comment(comment30);
    tag.bytes[127] = 17;  // genre
    ID3v1 v1 = ReadBytes(box, kAudio + tag.bytes);
    ASSERT_TRUE(v1.valid);
    EXPECT_EQ(v1.marker, "TAG");
    EXPECT_EQ(v1.title, std::string(30, 'T'));
    EXPECT_EQ(v1.artist, std::string(30, 'A'));
    EXPECT_EQ(v1.album, std::string(30, 'L'));
    EXPECT_EQ(v1.year, "1999");
    EXPECT_EQ(v1.comment, "A comment that fills thirty!");  // the last two bytes are never read
    EXPECT_EQ(v1.errorText, "");
    EXPECT_EQ(v1.fileSize, static_cast<int>(kAudio.size() + 128));
}

TEST(Id3v1, TwoDigitYearAndEmptyFields) {
    Sandbox box(Sandbox::Empty);
    ID3v1 v1 = ReadBytes(box, kAudio + TagBytes().Title("Song").Year("87\0\0"s).Album(std::string(30, ' ')).bytes);
    ASSERT_TRUE(v1.valid);
    EXPECT_EQ(v1.year, "87");
    EXPECT_EQ(v1.album, "");
    EXPECT_EQ(v1.artist, "");
    EXPECT_EQ(v1.comment, "");
}

TEST(Id3v1, MarkerIgnoresLetterCase) {
    Sandbox box(Sandbox::Empty);
    for (const char* marker : {"tag", "Tag", "tAG"}) {
        TagBytes tag;
        tag.Set(0, marker).Title("Song");
        ID3v1 v1 = ReadBytes(box, kAudio + tag.bytes);
        EXPECT_TRUE(v1.valid) << marker;
        EXPECT_EQ(v1.marker, marker);
        EXPECT_EQ(v1.title, "Song");
    }
}

TEST(Id3v1, ATagThatIsTheWholeFileIsRead) {
    Sandbox box(Sandbox::Empty);
    ID3v1 v1 = ReadBytes(box, TagBytes().Title("Alone").bytes);
    EXPECT_TRUE(v1.valid);
    EXPECT_EQ(v1.title, "Alone");
    EXPECT_EQ(v1.fileSize, 128);
}

TEST(Id3v1, FileWithoutTagNamesTheBytesFound) {
    Sandbox box(Sandbox::Empty);
    std::string bytes = kAudio + std::string(128, '\0');
    bytes.replace(bytes.size() - 128, 3, "MP3");
    ID3v1 v1 = ReadBytes(box, bytes);
    EXPECT_FALSE(v1.valid);
    EXPECT_EQ(v1.errorText, "No valid TAG found. Read MP3");
    EXPECT_EQ(v1.marker, "MP3");
    EXPECT_EQ(v1.title, "");
    EXPECT_EQ(v1.fileSize, static_cast<int>(bytes.size()));
}

TEST(Id3v1, TagOneByteTooEarlyIsNotFound) {
    Sandbox box(Sandbox::Empty);
    ID3v1 v1 = ReadBytes(box, kAudio + TagBytes().Title("Song").bytes + "\0"s);
    EXPECT_FALSE(v1.valid);
    EXPECT_EQ(v1.errorText, "No valid TAG found. Read AGS");
}

TEST(Id3v1, ShortFileCannotBeRead) {
    Sandbox box(Sandbox::Empty);
    for (size_t size : {size_t(0), size_t(100), size_t(127)}) {
        ID3v1 v1 = ReadBytes(box, std::string(size, 'T'));
        EXPECT_FALSE(v1.valid) << size;
        EXPECT_EQ(v1.errorText, "Unable to read data from file") << size;
        EXPECT_EQ(v1.fileSize, static_cast<int>(size));
    }
}

TEST(Id3v1, MissingFileNamesThePath) {
    Sandbox box(Sandbox::Empty);
    ID3v1 v1;
    v1.Read(box.path("gone.mp3"));
    EXPECT_FALSE(v1.valid);
    EXPECT_EQ(v1.errorText, "Unable to open file " + box.path("gone.mp3"));
    EXPECT_EQ(v1.fileSize, 0);
}

TEST(Id3v1, ReadsAFileThatAnotherProgramHoldsLocked) {
    // Shared reading: a player holding the file does not hide its tag.
    Sandbox box(Sandbox::Empty);
    box.write("song.mp3", kAudio + TagBytes().Title("Busy").bytes);
    const int holder = ::open(box.path("song.mp3").c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    ID3v1 v1;
    v1.Read(box.path("song.mp3"));
    ::close(holder);
    EXPECT_TRUE(v1.valid);
    EXPECT_EQ(v1.title, "Busy");
}

}  // namespace
