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

TEST(TagsTool, WithoutFilesItShowsItsUsage) {
    Sandbox box;
    ProgramProcess tool(ProgramProcess::Built("sondrel-tool"), {"tags"}, box.folder());
    EXPECT_EQ(tool.waitForExit(), 2);
    EXPECT_EQ(tool.err(), "usage: sondrel-tool tags FILE...\n");
}

}  // namespace
