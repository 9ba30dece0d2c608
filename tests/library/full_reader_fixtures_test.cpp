// The full reader on files that today's taggers wrote
// (tests/fixtures/make_full_reader_fixtures.py), against what mutagen reads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "library/full_id3v2.h"
#include "library/id3v2.h"
#include "library/mp3_row.h"
#include "library_test_helpers.h"
#include "support/sandbox.h"

namespace {

struct MutagenReading {
    std::string title, artist, album, year, comment;
    long bitsPerSecond = 0;
};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

class FullReaderFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::filesystem::temp_directory_path() / ("sondrel-full-taggers-" + std::to_string(::getpid()));
        const std::string command = "/usr/bin/python3 '" SONDREL_SOURCE_DIR
                                    "/tests/fixtures/make_full_reader_fixtures.py' '" +
                                    folder_.string() + "'";
        if (std::system(command.c_str()) != 0) return;
        std::ifstream tsv(folder_ / "mutagen.tsv");
        for (std::string line; std::getline(tsv, line);) {
            const std::vector<std::string> f = SplitTabs(line);
            if (f.size() != 7) continue;
            readings_[f[0]] = {f[1], f[2], f[3], f[4], f[5], std::stol(f[6])};
        }
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

    static std::string Path(const std::string& name) { return (folder_ / name).string(); }

    static inline std::filesystem::path folder_;
    static inline std::map<std::string, MutagenReading> readings_;
};

const char* const kFiles[] = {"Eyed3 Defaults - Song.mp3",   "Eyed3 V23 - Song.mp3",       "Mutagen Latin1 - Song.mp3",
                              "Mutagen Utf16 - Song.mp3",    "Mutagen Utf16be - Song.mp3", "Mutagen Utf8 - Song.mp3",
                              "Commodores - Nightshift.mp3", "V1 Only - Song.mp3",         "Untagged Vbr - Song.mp3"};

TEST_F(FullReaderFiles, ReadWhatMutagenReads) {
    Sandbox box(Sandbox::Empty);
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(readings_.count(name)) << "make_full_reader_fixtures.py failed (needs lame, id3v2, eyed3, "
                                              "python3-mutagen)";
        const MutagenReading& m = readings_[name];
        FullId3v2 tag;
        tag.Read(Path(name));
        EXPECT_EQ(tag.title, m.title);
        EXPECT_EQ(tag.artist, m.artist);
        EXPECT_EQ(tag.album, m.album);
        EXPECT_EQ(tag.year, m.year);
        EXPECT_EQ(tag.comment, m.comment);
        EXPECT_EQ(tag.damage, "");
        EXPECT_EQ(tag.valid, !m.title.empty());
        // Whole kbit/s rounded up, as the search's bounds compare them.
        ASSERT_TRUE(tag.bitRate.has_value());
        EXPECT_EQ(*tag.bitRate, (m.bitsPerSecond + 999) / 1000) << m.bitsPerSecond;
    }
}

TEST_F(FullReaderFiles, RealRatesOfEachKind) {
    Sandbox box(Sandbox::Empty);
    const std::map<std::string, int> rates = {{"Eyed3 Defaults - Song.mp3", 128},
                                              {"Eyed3 V23 - Song.mp3", 160},
                                              {"Mutagen Latin1 - Song.mp3", 320},
                                              {"Untagged Vbr - Song.mp3", 64}};
    for (const auto& [name, rate] : rates) {
        FullId3v2 tag;
        tag.Read(Path(name));
        EXPECT_EQ(tag.bitRate, rate) << name;
    }
}

// With SONDREL_TAGS=full the list's rows come from the full reader, with the
// bit rate as quality; ID3v1 and the file name still serve files without a
// usable ID3v2 tag.
TEST_F(FullReaderFiles, RowsOfTheSharedList) {
    Sandbox box(Sandbox::Empty);
    const std::string folder = folder_.string() + "/";
    auto row = [&folder](const std::string& name) {
        std::vector<std::string> lines;
        const auto item = DescribeMp3File(name, folder, lines);
        return item ? RowText(*item) : std::string("no row");
    };
    const auto size = [](const std::string& name) { return std::to_string(std::filesystem::file_size(Path(name))); };
    {
        ScopedEnv full("SONDREL_TAGS", "full");
        EXPECT_EQ(row("Mutagen Utf16 - Song.mp3"),
                  "Foje/Andrius Mamontovas|Tas, kuris esi tu|\xc5\xbd"
                  "alio vyno dainos|2010|64|" +
                      size("Mutagen Utf16 - Song.mp3") + "|Lietuvi\xc5\xa1kas komentaras|Mutagen Utf16 - Song.mp3|" +
                      folder);
        EXPECT_EQ(row("V1 Only - Song.mp3"),
                  "V1 Artist|V1 Title|||320|" + size("V1 Only - Song.mp3") + "||V1 Only - Song.mp3|" + folder);
        EXPECT_EQ(row("Untagged Vbr - Song.mp3"),
                  "Untagged Vbr |Song|||64|" + size("Untagged Vbr - Song.mp3") + "||Untagged Vbr - Song.mp3|" + folder);
    }
    // The faithful reader, as before: quality "128", and the UTF-16 tag read
    // as empty, so the file name gives the row.
    EXPECT_EQ(row("Mutagen Utf16 - Song.mp3"),
              "Mutagen Utf16 |Song|||128|" + size("Mutagen Utf16 - Song.mp3") + "||Mutagen Utf16 - Song.mp3|" + folder);
}

// The faithful reader on the same files: whatever it takes, no control byte
// and no other frame's header travels in a field.
TEST_F(FullReaderFiles, FaithfulReaderLeavesNoControlBytes) {
    Sandbox box(Sandbox::Empty);
    for (const char* name : kFiles) {
        ID3v2 tag;
        tag.Read(Path(name));
        for (const std::string* field : {&tag.title, &tag.artist, &tag.album, &tag.year, &tag.comment}) {
            for (char c : *field) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << name << ": " << *field;
            for (const char* id : {"TDRC", "TDRL", "APIC", "TXXX", "TSSE", "TCON"})
                EXPECT_EQ(field->find(id), std::string::npos) << name << ": " << *field;
        }
    }
}

}  // namespace
