#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "library_test_helpers.h"
#include "support/program_process.h"

namespace {

TEST(TagsTool, PrintsTheArchiveLineOfEachFileAndWhyOthersHaveNone) {
    Sandbox box;
    box.write("Rock/Tagged - x.mp3", Id3v2File("V2 Artist", "V2|Title"));
    box.write("Rock/Band - Song.mp3", std::string(321, '\xFF'));
    box.write("Song.mp3", std::string(100, '\xFF'));
    const size_t taggedSize = box.read("Rock/Tagged - x.mp3").size();

    ProgramProcess tool(ProgramProcess::Built("sondrel-tool"),
                        {"tags", "Rock/Tagged - x.mp3", box.path("Rock/Band - Song.mp3"), "Song.mp3", "Gone - x.mp3"},
                        box.folder());
    EXPECT_EQ(tool.waitForExit(), 1);
    EXPECT_EQ(tool.out(), "230 POST|V2 Artist|V2|Title|V2 Album|NULL|128|" + std::to_string(taggedSize) +
                              "|NULL|Tagged - x.mp3|" + box.folder() +
                              "/Rock/|\n"
                              "230 POST|Band|Song|NULL|NULL|128|321|NULL|Band - Song.mp3|" +
                              box.folder() + "/Rock/|\n");
    EXPECT_EQ(tool.err(),
              "Song.mp3: no usable tag, and the name is not \"artist - song\"\n"
              "Gone - x.mp3: the file cannot be opened for exclusive reading\n");
}

TEST(TagsTool, APipeOrALinkGetsItsReasonWithoutWaiting) {
    Sandbox box;
    box.write("Band - Song.mp3", std::string(321, '\xFF'));
    ASSERT_EQ(::mkfifo(box.path("Pipe - x.mp3").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("Band - Song.mp3", box.path("Link - x.mp3").c_str()), 0);
    ProgramProcess tool(ProgramProcess::Built("sondrel-tool"), {"tags", "Pipe - x.mp3", "Link - x.mp3"}, box.folder());
    EXPECT_EQ(tool.waitForExit(), 1);
    EXPECT_EQ(tool.out(), "");
    EXPECT_EQ(tool.err(),
              "Pipe - x.mp3: not a regular file (a link, a pipe, a device or a folder)\n"
              "Link - x.mp3: not a regular file (a link, a pipe, a device or a folder)\n");
}

// A UTF-16 tag (ID3v2.3) before MPEG-1 layer III frames at 320 kbit/s.
std::string Utf16TaggedFile() {
    using namespace std::string_literals;
    auto frame = [](const std::string& id, const std::string& utf16) {
        const size_t size = utf16.size() + 3;
        return id + "\0\0"s + char(size >> 8) + char(size & 0xff) + "\0\0\x01\xFF\xFE"s + utf16;
    };
    const std::string frames = frame("TPE1", "\x16\x01g\0l\0\x17\x01"s) + frame("TIT2", "D\0a\0i\0n\0a\0"s);
    std::string file = "ID3\x03\0\0\0\0\0"s + char(frames.size()) + frames;
    for (int i = 0; i < 3; ++i) file += "\xFF\xFB\xE0\x64"s + std::string(1040, '\0');
    return file;
}

TEST(TagsTool, HonoursTheChoiceOfTheFullReader) {
    Sandbox box;
    box.write("Name - Other.mp3", Utf16TaggedFile());
    const std::string size = std::to_string(box.read("Name - Other.mp3").size());
    ProgramProcess full(ProgramProcess::Built("sondrel-tool"), {"tags", "Name - Other.mp3"}, box.folder(),
                        {{"SONDREL_TAGS", "full"}});
    EXPECT_EQ(full.waitForExit(), 0);
    EXPECT_EQ(full.out(), "230 POST|\xc4\x96gl\xc4\x97|Daina|NULL|NULL|320|" + size + "|NULL|Name - Other.mp3|" +
                              box.folder() + "/|\n");
    // The same choice from the settings file.
    box.write("sondrel.conf", "SONDREL_TAGS=full\n");
    ProgramProcess fromFile(ProgramProcess::Built("sondrel-tool"), {"tags", "Name - Other.mp3"}, box.folder(),
                            {{"SONDREL_CONFIG", box.path("sondrel.conf")}});
    EXPECT_EQ(fromFile.waitForExit(), 0);
    EXPECT_EQ(fromFile.out(), full.out());
    // The faithful reader reads UTF-16 as empty: the name gives the row.
    ProgramProcess faithful(ProgramProcess::Built("sondrel-tool"), {"tags", "Name - Other.mp3"}, box.folder());
    EXPECT_EQ(faithful.waitForExit(), 0);
    EXPECT_EQ(faithful.out(),
              "230 POST|Name|Other|NULL|NULL|128|" + size + "|NULL|Name - Other.mp3|" + box.folder() + "/|\n");
}

TEST(TagsTool, WithoutFilesItShowsItsUsage) {
    Sandbox box;
    ProgramProcess tool(ProgramProcess::Built("sondrel-tool"), {"tags"}, box.folder());
    EXPECT_EQ(tool.waitForExit(), 2);
    EXPECT_EQ(tool.err(), "usage: sondrel-tool tags FILE...\n");
}

}  // namespace
