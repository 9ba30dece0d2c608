#include <gtest/gtest.h>

#include "library/list_files.h"
#include "library_test_helpers.h"

namespace {

TEST(Archive, EveryRowIsOneCleanedLineEndedByCrLf) {
    LibraryForm f;
    TListItem row = Row("Artist ", "Two\r\nLines", "4096", "", "a|b  ");
    row.subItems[2] = "";  // year
    f.form.InsertMp3Row(row);
    f.form.InsertMp3Row(Row("Null", "Song"));
    f.form.SaveMp3Archive();
    EXPECT_EQ(f.sandbox.read("Temp/mymp3.dat"),
              "230 POST|Artist|Two  Lines|NULL|NULL|128|4096|a|b|Artist  - Two  Lines.mp3|/srv/music/|\r\n"
              "230 POST|Null|Song|NULL|2001|128|1000|NULL|Null - Song.mp3|/srv/music/|\r\n");
    EXPECT_EQ(f.form.archiveList.size(), 2u);
}

TEST(Archive, CleanFieldTurnsLineEndsToSpacesAndDropsTrailingSpaces) {
    const std::pair<std::string, std::string> cases[] = {
        {"  lead", "  lead"}, {"trail \r\n ", "trail"}, {"a\rb\nc", "a b c"}, {"   ", ""}, {"", ""}};
    for (auto [in, out] : cases) {
        CleanField(in);
        EXPECT_EQ(in, out);
    }
}

TEST(Archive, LoadingAddsTheRowsSortedAndCountsThem) {
    LibraryForm f;
    f.sandbox.write("Temp/mymp3.dat",
                    "230 POST|Zeta|Song|NULL|nUlL|128|900|NULL|z.mp3|/m/|\r\n"    // CR LF
                    "230 POST|alpha|Song|Alb|2001|128|800|Nice|a.mp3|/m/|\n"      // LF
                    "230 POST|too|few|fields|\r"                                  // CR, skipped
                    "230 POST|Mid|Song|Alb|2001|128|800|Nice|m.mp3|/m/|extra|\r"  // extra ignored
                    "230 POST|Beta|Song|Alb|2001|128|800|a|b|b.mp3|/m/|");        // "|" shifts, no line end
    f.form.Mp3RefreshTimerTimer();
    EXPECT_TRUE(f.logged("Trying to load mp3 files from archive"));
    ASSERT_EQ(f.form.MyMp3Files.Count(), 4);
    EXPECT_EQ(RowText(f.form.MyMp3Files.Item(0)), "alpha|Song|Alb|2001|128|800|Nice|a.mp3|/m/");
    EXPECT_EQ(RowText(f.form.MyMp3Files.Item(1)), "Beta|Song|Alb|2001|128|800|a|b|b.mp3");
    EXPECT_EQ(RowText(f.form.MyMp3Files.Item(2)), "Mid|Song|Alb|2001|128|800|Nice|m.mp3|/m/");
    EXPECT_EQ(RowText(f.form.MyMp3Files.Item(3)), "Zeta|Song|||128|900||z.mp3|/m/");
    for (const auto& item : f.form.MyMp3Files.Items()) EXPECT_EQ(item.imageIndex, 0);
    EXPECT_EQ(f.form.FindLabel.Text(), "Viso siulomu bylu: 4");
    EXPECT_FALSE(f.form.NextDriveSearch.isActive());
}

TEST(Archive, AnEmptyAlbumAndANullArtistComeBackEmpty) {
    LibraryForm f;
    f.form.InsertMp3Row(Row("Null", "Song"));
    f.form.InsertMp3Row(Row("Band", "Tune"));
    f.form.SaveMp3Archive();
    f.form.MyMp3Files.Clear();
    f.form.Mp3RefreshTimerTimer();
    ASSERT_EQ(f.form.MyMp3Files.Count(), 2);
    // The artist-less row is appended without being sorted into place...
    EXPECT_EQ(Captions(f.form.MyMp3Files), (std::vector<std::string>{"Band", ""}));
    EXPECT_EQ(f.form.MyMp3Files.Item(1).subItems[1], "");  // album
    EXPECT_EQ(f.form.MyMp3Files.Item(1).subItems[5], "");  // comment
    // ...until the next artist set sorts the whole list.
    f.form.InsertMp3Row(Row("Aa", "x"));
    EXPECT_EQ(Captions(f.form.MyMp3Files), (std::vector<std::string>{"", "Aa", "Band"}));
}

TEST(Archive, WithoutAnArchiveAScanStarts) {
    LibraryForm f;
    f.form.Mp3RefreshTimerTimer();
    EXPECT_FALSE(f.form.Mp3RefreshTimer.isActive());
    EXPECT_TRUE(f.logged("No mp3 files archive was found - trying to generate the list"));
    EXPECT_FALSE(f.form.SearchMyMp3Button.Enabled());
    EXPECT_TRUE(f.form.NextDriveSearch.isActive());
    EXPECT_EQ(f.form.FindLabel.Text(), "Generating directory tree...");
}

TEST(Archive, LoadingWaitsForARunningScanAndSkipsAFilledList) {
    LibraryForm f;
    f.sandbox.write("Temp/mymp3.dat", "230 POST|A|S|NULL|NULL|128|1|NULL|a.mp3|/m/|\r\n");
    f.form.SearchMyMp3Button.setEnabled(false);
    f.form.Mp3RefreshTimerTimer();
    EXPECT_TRUE(f.logged("Already generating mp3 list. will try again"));
    EXPECT_TRUE(f.form.Mp3RefreshTimer.isActive());
    EXPECT_EQ(f.form.MyMp3Files.Count(), 0);

    f.form.SearchMyMp3Button.setEnabled(true);
    f.form.InsertMp3Row(Row("Kept", "Row"));
    f.debug.clear();
    f.form.Mp3RefreshTimerTimer();
    EXPECT_TRUE(f.debug.empty());
    EXPECT_EQ(Captions(f.form.MyMp3Files), (std::vector<std::string>{"Kept"}));
}

TEST(Archive, WithoutANameTheProfileIsAskedForFirst) {
    LibraryForm f("");
    f.sandbox.write("Temp/mymp3.dat", "230 POST|A|S|NULL|NULL|128|1|NULL|a.mp3|/m/|\r\n");
    f.form.Mp3RefreshTimerTimer();
    EXPECT_EQ(f.dialogs.profileShown, 1);
    EXPECT_EQ(f.form.MyMp3Files.Count(), 1);
}

TEST(Archive, AnArchiveThatCannotBeWrittenIsAnError) {
    LibraryForm f;
    f.form.InsertMp3Row(Row("A", "S"));
    f.sandbox.write("Temp/mymp3.dat", "old\r\n");
    f.sandbox.mkdir("Temp/mymp3.dat.new");  // in the way of the new file
    EXPECT_THROW(f.form.SaveMp3Archive(), std::runtime_error);
    EXPECT_EQ(f.sandbox.read("Temp/mymp3.dat"), "old\r\n");
}

TEST(Archive, LoadingInAnyOrderGivesWhatAddingTheRowsOneByOneGives) {
    LibraryForm f;
    std::string archive;
    std::vector<std::pair<TListItem, bool>> rows;
    const char* artists[] = {"b", "NULL", "A", "a", "c", "null", "B", "A", "NULL"};
    for (int i = 0; i < 9; ++i) {
        TListItem item = Row(artists[i], "Song " + std::to_string(i));
        const bool artistSet = std::string(artists[i]) != "NULL" && std::string(artists[i]) != "null";
        archive += "230 POST|" + item.caption + "|" + item.subItems[0] + "|NULL|2001|128|1000|NULL|f.mp3|/m/|\r\n";
        if (!artistSet) item.caption.clear();
        item.subItems = {item.subItems[0], "", "2001", "128", "1000", "", "f.mp3", "/m/"};
        rows.emplace_back(item, artistSet);
    }
    f.sandbox.write("Temp/mymp3.dat", archive);
    f.form.Mp3RefreshTimerTimer();

    LibraryForm oneByOne;
    for (auto& [item, artistSet] : rows) oneByOne.form.InsertMp3Row(item, artistSet);
    std::vector<std::string> loaded, added;
    for (const auto& item : f.form.MyMp3Files.Items()) loaded.push_back(RowText(item));
    for (const auto& item : oneByOne.form.MyMp3Files.Items()) added.push_back(RowText(item));
    EXPECT_EQ(loaded, added);
    EXPECT_EQ(loaded.front().substr(0, 8), "|Song 1|");  // sorted in by a later artist
    EXPECT_EQ(loaded.back().substr(0, 8), "|Song 8|");   // after the last artist: unsorted
}

}  // namespace
