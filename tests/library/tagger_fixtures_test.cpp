// The readers on files that real taggers wrote (tests/fixtures/make_mp3_fixtures.py).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/id3v1.h"
#include "library/id3v2.h"
#include "platform/files.h"
#include "support/sandbox.h"

namespace {

using namespace std::string_literals;

struct Tags {
    bool valid;
    std::string title, artist, album, year, comment, errorText;
};

struct TaggedFile {
    const char* name;
    Tags v1;
    Tags v2;
};

void PrintTo(const TaggedFile& f, std::ostream* os) {
    *os << f.name;
}

const Tags kNoV1{false, "", "", "", "", "", "No valid TAG found. Read "};
const Tags kNoV2 = kNoV1;

// Expected values follow from how the readers work, not from what the taggers meant.
const TaggedFile kFiles[] = {
    {"Id3lib Artist - Id3lib Song.mp3",
     {true, "Id3lib Song", "Id3lib Artist", "Id3lib Album", "1999", "Fine remark", ""},
     {true, "Id3lib Song", "Id3lib Artist", "Id3lib Album", "1999", "Fine remark", ""}},
    {"Old Artist - Old Song.mp3", {true, "Old Song", "Old Artist", "Old Album", "87", "Two digit year", ""}, kNoV2},
    // "Comm" stops the artist and album at once; the first "Comm" in the head
    // is taken for the comment frame, so the comment is what follows it (the
    // size's control byte dropped).
    {"Commodores - Easy.mp3",
     {true, "Easy", "Commodores", "Commodores", "1977", "", ""},
     {true, "Easy", "", "", "1977", "IT2Easy", ""}},
    // ID3v2.4 in UTF-8: bytes kept as they are; the album ends at the TDRL
    // frame of ID3v2.4 and there is no TYER.
    {"Eyed3 Artist - Eyed3 Song.mp3",
     kNoV1,
     {true, "\xc5\xa0viesa", "Eyed3 Artist", "Eyed3 Album", "", "Remark four", ""}},
    // Language code and description run together; the text "Commentaire" is cut at "Comm".
    {"Eyed3 Latin - Title 23.mp3",
     {true, "Title 23", "Eyed3 Latin", "", "", "", ""},
     {true, "Title 23", "Eyed3 Latin", "", "", "fraNote", ""}},
    {"Big Endian - Utf16be.mp3", kNoV1, {true, "Utf16be Title", "Big Endian", "", "", "", ""}},
    {"Mutagen Artist - Mutagen Song.mp3",
     {true, "Mutagen Song", "Mutagen Artist", "Mutagen Album", "2001", "", ""},
     {true, "Mutagen Song", "Mutagen Artist", "Mutagen Album", "2001", "deuGut", ""}},
    // UTF-16 with a byte-order mark: every text begins with 255, so empty.
    {"Utf16 Artist - Utf16 Song.mp3",
     {true, "Utf16 Song", "Utf16 Artist", "Utf16 Album", "2010", "", ""},
     {true, "", "", "", "", "", ""}},
    {"Name Artist - Name Song.mp3", kNoV1, {true, "", "", "", "", "", ""}},
    {"Dashless Song.mp3", kNoV1, {true, "Dashless Song", "Dashless Artist", "", "", "", ""}},
    {"No Tags - Plain Song.mp3", kNoV1, kNoV2},
    {"A - B - C.mp3", kNoV1, kNoV2},
    {"Artist - Song - Live.mp3", kNoV1, kNoV2},
    {"Song.mp3", kNoV1, kNoV2},
    {"-Song.mp3", kNoV1, kNoV2},
};

template <typename Reader>
void ExpectTags(const Reader& r, const Tags& t, const std::string& path) {
    EXPECT_EQ(r.valid, t.valid);
    EXPECT_EQ(r.title, t.title);
    EXPECT_EQ(r.artist, t.artist);
    EXPECT_EQ(r.album, t.album);
    EXPECT_EQ(r.year, t.year);
    EXPECT_EQ(r.comment, t.comment);
    EXPECT_EQ(r.errorText, t.errorText);
    EXPECT_EQ(r.fileSize, static_cast<std::int32_t>(std::filesystem::file_size(path)));
}

class TaggerFiles : public ::testing::TestWithParam<TaggedFile> {
protected:
    static void SetUpTestSuite() {
        folder_ = std::filesystem::temp_directory_path() / ("sondrel-taggers-" + std::to_string(::getpid()));
        const std::string command =
            "/usr/bin/python3 '" SONDREL_SOURCE_DIR "/tests/fixtures/make_mp3_fixtures.py' '" + folder_.string() + "'";
        made_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

    static inline std::filesystem::path folder_;
    static inline bool made_ = false;
};

TEST_P(TaggerFiles, ReadAsTheReadersPromise) {
    ASSERT_TRUE(made_) << "make_mp3_fixtures.py failed (needs id3v2, eyed3, python3-mutagen)";
    Sandbox box(Sandbox::Empty);  // id3v2.txt goes here
    const std::string path = (folder_ / GetParam().name).string();
    ASSERT_TRUE(std::filesystem::exists(path));
    {
        SCOPED_TRACE("ID3v1");
        ID3v1 v1;
        v1.Read(path);
        ExpectTags(v1, GetParam().v1, path);
    }
    {
        SCOPED_TRACE("ID3v2");
        ID3v2 v2;
        v2.Read(path);
        ExpectTags(v2, GetParam().v2, path);
    }
    // The shared-file list reads both tags through one exclusive open: the
    // same fields and the same trace.
    const std::string trace = box.read("id3v2.txt");
    std::filesystem::remove(box.path("id3v2.txt"));
    {
        SCOPED_TRACE("both through one descriptor");
        const int fd = OpenExclusive(path);
        ASSERT_GE(fd, 0);
        ID3v1 v1;
        v1.Read(path, fd);
        ID3v2 v2;
        v2.Read(path, fd);
        CloseExclusive(fd);
        ExpectTags(v1, GetParam().v1, path);
        ExpectTags(v2, GetParam().v2, path);
        EXPECT_EQ(box.read("id3v2.txt"), trace);
    }
}

INSTANTIATE_TEST_SUITE_P(Taggers, TaggerFiles, ::testing::ValuesIn(kFiles), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace
