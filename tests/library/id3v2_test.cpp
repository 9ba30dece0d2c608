#include "library/id3v2.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "support/sandbox.h"

namespace {

using namespace std::string_literals;

// A tag head as the taggers write it: the ten-byte header, then frames of
// identifier, big-endian size, two flag bytes, the encoding byte and the text.
struct Head {
    std::string bytes = "ID3\x03\0\0\0\0\x10\0"s;
    Head& Frame(const std::string& id, const std::string& text, char encoding = 0) {
        const size_t size = text.size() + 1;
        bytes += id;
        bytes += "\0\0"s + char(size >> 8) + char(size & 0xff) + "\0\0"s + encoding;
        bytes += text;
        return *this;
    }
    Head& Raw(const std::string& raw) {
        bytes += raw;
        return *this;
    }
    Head& At(size_t offset) {
        bytes.resize(offset, '\0');
        return *this;
    }
    // Zero padding and some audio, so the file is past the 512-byte head.
    std::string File() const {
        std::string file = bytes;
        if (file.size() < 700) file.resize(700, '\0');
        return file + "\xFF\xFB\x90\x64"s + std::string(413, '\0');
    }
};

ID3v2 ReadBytes(const Sandbox& box, const std::string& bytes) {
    box.write("song.mp3", bytes);
    ID3v2 tag;
    tag.Read(box.path("song.mp3"));
    return tag;
}

std::string HeadBuffer(const Head& head) {
    std::string buffer = head.bytes;
    buffer.resize(ID3v2::kHeadSize, '\0');
    return buffer;
}

std::string Find(const Head& head, const char* frameId) {
    const std::string buffer = HeadBuffer(head);
    ID3v2 tag;
    return tag.FindFrameText(reinterpret_cast<const unsigned char*>(buffer.data()), frameId);
}

TEST(Id3v2, ReadsTheWantedFramesOfATag) {
    Sandbox box(Sandbox::Empty);
    Head head;
    head.Frame("TPE1", "Some Artist")
        .Frame("TIT2", "Some Song")
        .Frame("TALB", "Some Album")
        .Frame("TYER", "1999")
        .Frame("COMM", "eng\0Nice remark"s);
    ID3v2 tag = ReadBytes(box, head.File());
    ASSERT_TRUE(tag.valid) << tag.errorText;
    EXPECT_EQ(tag.artist, "Some Artist");  // ends where TIT2 begins
    EXPECT_EQ(tag.title, "Some Song");
    EXPECT_EQ(tag.album, "Some Album");
    EXPECT_EQ(tag.year, "1999");
    EXPECT_EQ(tag.comment, "Nice remark");
    EXPECT_EQ(tag.marker, "");
    EXPECT_EQ(tag.errorText, "");
    EXPECT_EQ(tag.fileSize, static_cast<int>(head.File().size()));
}

TEST(Id3v2, AbsentFramesGiveEmptyFields) {
    Sandbox box(Sandbox::Empty);
    ID3v2 tag = ReadBytes(box, Head().Frame("TIT2", "Only Title").File());
    ASSERT_TRUE(tag.valid);
    EXPECT_EQ(tag.title, "Only Title");
    EXPECT_EQ(tag.artist, "");
    EXPECT_EQ(tag.album, "");
    EXPECT_EQ(tag.year, "");
    EXPECT_EQ(tag.comment, "");
}

struct FrameCase {
    const char* name;
    Head head;
    const char* frameId;
    std::string text;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameTextCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTextCases, GiveTheTextUpToTheNextKnownFrame) {
    EXPECT_EQ(Find(GetParam().head, GetParam().frameId), GetParam().text);
}

const std::string k60 = "This title is sixty characters long, which is far too long!!";
static_assert(sizeof("This title is sixty characters long, which is far too long!!") == 61);

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameTextCases,
    ::testing::Values(
        FrameCase{"YearCutAtFourCharacters", Head().Frame("TYER", "199912"), "TYER", "1999"},
        FrameCase{"YearCutWhateverTheCase", Head().Frame("TYER", "199912"), "tyer", "1999"},
        FrameCase{"YearCountsOnlyKeptCharacters", Head().Frame("TYER", "1\0\0 9\r7"s), "TYER", "1 9"},
        FrameCase{"OtherFramesAreNotCutAtFour", Head().Frame("TIT2", "199912"), "TIT2", "199912"},
        FrameCase{"AtMost39Positions", Head().Frame("TIT2", k60), "TIT2", k60.substr(0, 39)},
        FrameCase{"CommentInEnglish", Head().Frame("COMM", "eng\0Nice remark"s), "COMM", "Nice remark"},
        FrameCase{"CommentInAnotherLanguage", Head().Frame("COMM", "deu\0Gut"s), "COMM", "deuGut"},
        FrameCase{"CommentDescriptionRunsIntoText", Head().Frame("COMM", "engDesc\0Text"s), "COMM", "DescText"},
        FrameCase{"EngInsideATextIsSkippedToo", Head().Frame("TIT2", "Revenge"), "TIT2", "Reve"},
        FrameCase{"UpperCaseEngIsKept", Head().Frame("TIT2", "ENGLAND"), "TIT2", "ENGLAND"},
        FrameCase{"ZeroBytesDropped", Head().Frame("TIT2", "Ab\0c\0\0d"s), "TIT2", "Abcd"},
        FrameCase{"Utf16WithByteOrderMarkIsEmpty", Head().Frame("TIT2", "\xff\xfeS\0o\0n\0g\0"s, 1), "TIT2", ""},
        FrameCase{"Utf16BigEndianReadsItsLetters", Head().Frame("TIT2", "\0S\0o\0n\0g"s, 2), "TIT2", "Song"},
        FrameCase{"StopsAtByte255",
                  Head().Frame("TIT2",
                               "Ab\xff"
                               "cd"),
                  "TIT2", "Ab"},
        FrameCase{"LineBreaksBecomeSpacesTrailingOnesGo", Head().Frame("TIT2", "  One\rTwo\n\tThree \t\r\n"), "TIT2",
                  "  One Two  Three"},
        FrameCase{"TextCutAtAStopListIdentifier", Head().Frame("TALB", "Greatest Hits tcon 2"), "TALB",
                  "Greatest Hits"},
        FrameCase{"BandNamedLikeAFrameIsEmpty", Head().Frame("TPE1", "Commodores"), "TPE1", ""},
        FrameCase{"NextFrameOutsideTheStandardsIsCollected", Head().Frame("TIT2", "Song").Frame("NCON", "image/jpeg"),
                  "TIT2", "SongNCONimage/jpeg"},
        // The examples of the mend: a standard frame's identifier in
        // capitals ends the text, and its size bytes never travel.
        FrameCase{"ReleaseTimeAfterTheAlbumEndsIt",
                  Head()
                      .Frame("TALB", "Modern Album")
                      .Frame("TDRC",
                             "\x03"
                             "2004"),
                  "TALB", "Modern Album"},
        FrameCase{"PictureAfterTheTitleEndsIt", Head().Frame("TIT2", "Pics").Frame("APIC", "\0image/jpeg\0\x03"s),
                  "TIT2", "Pics"},
        FrameCase{"UserTextAfterATwoDigitYearEndsIt", Head().Frame("TYER", "99").Frame("TXXX", "\0Mood\0Calm"s), "TYER",
                  "99"},
        FrameCase{"StandardIdentifierInOtherLetterCaseStays", Head().Frame("TIT2", "Apic Tdrc Txxx"), "TIT2",
                  "Apic Tdrc Txxx"},
        FrameCase{"StandardIdentifierInsideATextCutsIt", Head().Frame("TIT2", "MY TEXT SONG"), "TIT2", "MY"},
        FrameCase{"ControlBytesAreDropped",
                  Head().Frame("TIT2",
                               "A\x01"
                               "b\x1f"
                               "c\x7f"
                               "d"),
                  "TIT2",
                  "Abc\x7f"
                  "d"},
        FrameCase{"YearCountsNoDroppedControlByte",
                  Head().Frame("TYER",
                               "\x05"
                               "19\x02"
                               "991"),
                  "TYER", "1999"},
        FrameCase{"OnlyTheFirstMatchCounts", Head().Frame("TALB", "xTIT2ABCDEFGHIJKLMN").Frame("TIT2", "Real"), "TIT2",
                  "HIJKLMN"},
        FrameCase{"WindowKeepsItsFirstCharacterOverZero", Head().Raw("T\0IT2\0\0\0\x05\0\0\0Zero"s), "TIT2", "Zero"},
        FrameCase{"StopWindowKeepsItsFirstCharacterOverZero", Head().Frame("TIT2", "AbcT\0PE1x"s), "TIT2", "AbcT"},
        FrameCase{"IdentifierIgnoresCase", Head().Frame("tit2", "Lower"), "TIT2", "Lower"},
        FrameCase{"FrameBeyondTheHeadIsNotFound", Head().At(520).Frame("TIT2", "Late"), "TIT2", ""},
        FrameCase{"TextStopsAtTheEndOfTheHead", Head().At(490).Frame("TIT2", "ABCDEFGHIJKLMNOP"), "TIT2", "ABCDEFGH"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Id3v2, KnownFramesInAnyCaseAndStandardOnesInCapitalsEndAText) {
    const char* known[] = {"TENC", "TCOP", "TOPE", "TCOM", "COMM", "TYER", "TPE1", "TALB",
                           "TIT2", "TIT3", "TRCK", "TCON", "TMED", "TLEN", "TFLT", "TBPM",
                           "GEOB", "UFID", "TSIZ", "TPE2", "FID2", "PCNT", "TSSE"};
    for (std::string id : known) {
        EXPECT_EQ(Find(Head().Frame("TXXX", "Ab").Frame(id, "x"), "TXXX"), "Ab") << id;
        for (char& c : id) c = static_cast<char>(std::tolower(c));
        EXPECT_EQ(Find(Head().Frame("TXXX", "Ab").Frame(id, "x"), "TXXX"), "Ab") << id;
    }
    // Any other identifier of the standards ends a text only in capitals;
    // one outside them is collected with the rest of its header but for the
    // size's control byte.
    for (std::string id : {"TPE3", "TDRC", "APIC", "WXXX", "TIT1", "EQU2", "TSOP"}) {
        EXPECT_EQ(Find(Head().Frame("TXXX", "Ab").Frame(id, "x"), "TXXX"), "Ab") << id;
        for (char& c : id) c = static_cast<char>(std::tolower(c));
        EXPECT_EQ(Find(Head().Frame("TXXX", "Ab").Frame(id, "x"), "TXXX"), "Ab" + id + "x") << id;
    }
    for (const char* id : {"TCMP", "XRVA", "NCON"}) {
        EXPECT_EQ(Find(Head().Frame("TXXX", "Ab").Frame(id, "x"), "TXXX"), "Ab"s + id + "x") << id;
    }
}

TEST(Id3v2, SignatureIgnoresLetterCase) {
    Sandbox box(Sandbox::Empty);
    for (const char* signature : {"id3", "Id3", "iD3"}) {
        Head head;
        head.bytes.replace(0, 3, signature);
        ID3v2 tag = ReadBytes(box, head.Frame("TIT2", "Song").Frame("TPE1", "Band").File());
        EXPECT_TRUE(tag.valid) << signature;
        EXPECT_EQ(tag.title, "Song") << signature;
    }
}

TEST(Id3v2, FileWithoutSignature) {
    Sandbox box(Sandbox::Empty);
    Head head;
    head.bytes.replace(0, 3, "ID2");
    ID3v2 tag = ReadBytes(box, head.Frame("TIT2", "Song").File());
    EXPECT_FALSE(tag.valid);
    EXPECT_EQ(tag.errorText, "No valid TAG found. Read ");
    EXPECT_EQ(tag.title, "");
    EXPECT_EQ(tag.fileSize, static_cast<int>(head.File().size()));
}

TEST(Id3v2, FileMustHoldTheWholeHead) {
    Sandbox box(Sandbox::Empty);
    std::string bytes = HeadBuffer(Head().Frame("TIT2", "Song").Frame("TPE1", "Band"));
    ID3v2 exact = ReadBytes(box, bytes);
    EXPECT_TRUE(exact.valid);
    EXPECT_EQ(exact.title, "Song");
    EXPECT_EQ(exact.fileSize, 512);

    bytes.pop_back();
    ID3v2 shorter = ReadBytes(box, bytes);
    EXPECT_FALSE(shorter.valid);
    EXPECT_EQ(shorter.errorText, "Unable to read data from file");
    EXPECT_EQ(shorter.title, "");
    EXPECT_EQ(shorter.fileSize, 511);
}

TEST(Id3v2, MissingFileCannotBeRead) {
    Sandbox box(Sandbox::Empty);
    ID3v2 tag;
    tag.Read(box.path("gone.mp3"));
    EXPECT_FALSE(tag.valid);
    EXPECT_EQ(tag.errorText, "Unable to read data from file");
    EXPECT_EQ(tag.fileSize, 0);
    EXPECT_EQ(box.read("id3v2.txt"), "opening file\n" + box.path("gone.mp3") + "\n");
}

TEST(Id3v2, FileHeldByAnotherProgramCannotBeRead) {
    Sandbox box(Sandbox::Empty);
    box.write("song.mp3", Head().Frame("TIT2", "Song").Frame("TPE1", "Band").File());
    // flock locks belong to the open file, so another descriptor of this
    // process conflicts just as another process would.
    const int holder = ::open(box.path("song.mp3").c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    ID3v2 held;
    held.Read(box.path("song.mp3"));
    ::close(holder);
    EXPECT_FALSE(held.valid);
    EXPECT_EQ(held.errorText, "Unable to read data from file");
    EXPECT_EQ(held.title, "");
    EXPECT_EQ(held.fileSize, 0);
    EXPECT_EQ(box.read("id3v2.txt"), "opening file\n" + box.path("song.mp3") + "\n");

    // Once the other program lets go, the file reads, and reading leaves no lock behind.
    ID3v2 later;
    later.Read(box.path("song.mp3"));
    EXPECT_TRUE(later.valid);
    EXPECT_EQ(later.title, "Song");
    const int after = ::open(box.path("song.mp3").c_str(), O_RDONLY);
    EXPECT_EQ(::flock(after, LOCK_EX | LOCK_NB), 0);
    ::close(after);
}

std::string TraceOfTaggedRead(const std::string& path) {
    std::string trace = "opening file\n" + path + "\nopened file\n";
    for (int i = 0; i < 5; ++i) trace += "looking for tags\n";
    return trace;
}

TEST(Id3v2, EveryReadAppendsItsTraceInOrder) {
    Sandbox box(Sandbox::Empty);
    box.write("id3v2.txt", "earlier line\n");
    box.write("tagged.mp3", Head().Frame("TIT2", "Song").File());
    Head untagged;
    untagged.bytes.replace(0, 3, "XYZ");
    box.write("untagged.mp3", untagged.File());

    ID3v2 first;
    first.Read(box.path("tagged.mp3"));
    ID3v2 second;
    second.Read(box.path("untagged.mp3"));
    ID3v2 third;
    third.Read(box.path("tagged.mp3"));

    EXPECT_EQ(box.read("id3v2.txt"), "earlier line\n" + TraceOfTaggedRead(box.path("tagged.mp3")) + "opening file\n" +
                                         box.path("untagged.mp3") + "\nopened file\n" +
                                         TraceOfTaggedRead(box.path("tagged.mp3")));
}

TEST(Id3v2, TraceGoesToTheCurrentFolder) {
    Sandbox box(Sandbox::Empty);
    box.mkdir("music");
    box.write("music/short.mp3", "ID3");
    ID3v2 tag;
    tag.Read(box.path("music/short.mp3"));
    EXPECT_EQ(box.read("id3v2.txt"), "opening file\n" + box.path("music/short.mp3") + "\nopened file\n");
    EXPECT_FALSE(box.exists("music/id3v2.txt"));
}

TEST(Id3v2, PartsCalledAloneTraceAtOnce) {
    Sandbox box(Sandbox::Empty);
    box.write("song.mp3", Head().Frame("TIT2", "Song").File());
    ID3v2::Id3v2Log("a line");
    EXPECT_EQ(box.read("id3v2.txt"), "a line\n");

    ID3v2 tag;
    unsigned char head[ID3v2::kHeadSize];
    EXPECT_EQ(tag.ReadFileHead(box.path("song.mp3"), head, ID3v2::kHeadSize), ID3v2::kHeadSize);
    EXPECT_EQ(tag.fileSize, static_cast<int>(Head().Frame("TIT2", "Song").File().size()));
    EXPECT_EQ(box.read("id3v2.txt"), "a line\nopening file\n" + box.path("song.mp3") + "\nopened file\n");
    EXPECT_EQ(tag.FindFrameText(head, "TIT2"), "Song");
    EXPECT_EQ(box.read("id3v2.txt"),
              "a line\nopening file\n" + box.path("song.mp3") + "\nopened file\nlooking for tags\n");
}

TEST(Id3v2, TraceThatCannotBeWrittenIsDropped) {
    Sandbox box(Sandbox::Empty);
    box.mkdir("id3v2.txt");  // a folder in its place
    box.write("song.mp3", Head().Frame("TIT2", "Song").File());
    ID3v2 tag;
    tag.Read(box.path("song.mp3"));
    EXPECT_TRUE(tag.valid);
    EXPECT_EQ(tag.title, "Song");
}

}  // namespace
