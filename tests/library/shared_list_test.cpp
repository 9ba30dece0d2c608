#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "library/id3v1.h"
#include "library/id3v2.h"
#include "library/mp3_row.h"
#include "library_test_helpers.h"
#include "platform/files.h"

namespace {

struct NameCase {
    std::string file;
    std::string row;  // caption|sub-items, or empty for no row
    std::vector<std::string> lines;
};

TEST(SharedList, RowsFromTheFileNameWhenNoTagDescribesTheFile) {
    LibraryForm f;
    const std::string folder = f.sandbox.path("Music/Rock/");
    const NameCase cases[] = {
        {"Artist - Song.mp3",
         "Artist |Song|||128|500||Artist - Song.mp3|" + folder,
         {"Adding simple mp3 Artist - Song.mp3"}},
        {"Artist - Song - Live.mp3",
         "Artist |S|||128|500||Artist - Song - Live.mp3|" + folder,
         {"Adding simple mp3 Artist - Song - Live.mp3"}},
        {"A - B - C.mp3", "A |A - B - C|||128|500||A - B - C.mp3|" + folder, {"Adding simple mp3 A - B - C.mp3"}},
        {"--Band---  Tune.MP3",
         "Band|Tune|||128|500||--Band---  Tune.MP3|" + folder,
         {"Adding simple mp3 --Band---  Tune.MP3"}},
        {"Song.mp3", "", {"file Song.mp3 doesn`t have valid name"}},
        {"-Song.mp3", "", {"file -Song.mp3 doesn`t have valid name"}},
        {"A-B.mp3", "A|B|||128|500||A-B.mp3|" + folder, {"Adding simple mp3 A-B.mp3"}},
        {"x-y", "", {"Adding simple mp3 x-y", "skipped: x-y"}},
    };
    for (const NameCase& c : cases) {
        f.sandbox.write("Music/Rock/" + c.file, std::string(500, '\xFF'));
        f.debug.clear();
        const int before = f.form.MyMp3Files.Count();
        f.form.AddMp3File(c.file, folder);
        std::vector<std::string> expected{"Checking: " + folder + c.file};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(f.debug, expected) << c.file;
        if (c.row.empty()) {
            EXPECT_EQ(f.form.MyMp3Files.Count(), before) << c.file;
            continue;
        }
        ASSERT_EQ(f.form.MyMp3Files.Count(), before + 1) << c.file;
        bool found = false;
        for (const auto& item : f.form.MyMp3Files.Items()) found = found || RowText(item) == c.row;
        EXPECT_TRUE(found) << c.file;
        EXPECT_EQ(f.form.MyMp3Files.Item(0).imageIndex, 0);
    }
}

TEST(SharedList, TheId3v2TagComesFirstThenTheId3v1Tag) {
    LibraryForm f;
    const std::string folder = f.sandbox.folder() + "/";
    // Both tags: ID3v2 wins. A v2 tag without a title: the v1 tag. Neither
    // usable: the name.
    f.sandbox.write("x - both.mp3", Id3v2File("V2 Artist", "V2 Title", Id3v1File("V1 Artist", "V1 Title")));
    f.sandbox.write("y - notitle.mp3",
                    Id3v2File("V2 Artist", "", Id3v1File("V1 Artist", "V1 Title", "Alb", "1999", "Nice")));
    f.sandbox.write("z - noartist.mp3", Id3v1File("", "Only Title"));
    for (const char* name : {"x - both.mp3", "y - notitle.mp3", "z - noartist.mp3"}) f.form.AddMp3File(name, folder);

    const std::string both = f.sandbox.read("x - both.mp3");
    ASSERT_EQ(f.form.MyMp3Files.Count(), 3);
    EXPECT_EQ(RowText(f.form.MyMp3Files.Item(0)), "V1 Artist|V1 Title|Alb|1999|128|" +
                                                      std::to_string(f.sandbox.read("y - notitle.mp3").size()) +
                                                      "|Nice|y - notitle.mp3|" + folder);
    EXPECT_EQ(RowText(f.form.MyMp3Files.Item(1)),
              "V2 Artist|V2 Title|V2 Album||128|" + std::to_string(both.size()) + "||x - both.mp3|" + folder);
    EXPECT_EQ(f.form.MyMp3Files.Item(2).caption, "z ");
    EXPECT_TRUE(f.logged("Addding Id3v2: x - both.mp3"));
    EXPECT_TRUE(f.logged("Addding Id3v1: y - notitle.mp3"));
    EXPECT_TRUE(f.logged("Adding simple mp3 z - noartist.mp3"));
}

// A sparse file of `size` bytes: `head` at its start and `tail` at its end.
void WriteSparse(const std::string& path, std::int64_t size, const std::string& head, const std::string& tail) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - static_cast<std::int64_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

TEST(SharedList, FilesOverTwoGibibytesKeepTheirRealSizeInEveryKindOfRow) {
    LibraryForm f;
    const std::string folder = f.sandbox.folder() + "/";
    const std::int64_t threeGiB = 3LL << 30, fiveGiB = 5LL << 30;
    const std::string v1 = Id3v1File("V1 Artist", "V1 Title");
    WriteSparse(folder + "a - v1.mp3", threeGiB, "", v1.substr(v1.size() - 128));
    WriteSparse(folder + "b - v2.mp3", fiveGiB, Id3v2File("V2 Artist", "V2 Title"), "");
    WriteSparse(folder + "Name - Only.mp3", threeGiB, "", "");
    for (const char* name : {"a - v1.mp3", "b - v2.mp3", "Name - Only.mp3"}) f.form.AddMp3File(name, folder);

    ASSERT_EQ(f.form.MyMp3Files.Count(), 3);
    EXPECT_EQ(RowText(f.form.MyMp3Files.Item(0)), "Name |Only|||128|3221225472||Name - Only.mp3|" + folder);
    EXPECT_EQ(RowText(f.form.MyMp3Files.Item(1)), "V1 Artist|V1 Title|||128|3221225472||a - v1.mp3|" + folder);
    EXPECT_EQ(RowText(f.form.MyMp3Files.Item(2)), "V2 Artist|V2 Title|V2 Album||128|5368709120||b - v2.mp3|" + folder);
}

TEST(SharedList, APipePutInAFilesPlaceIsRefusedAtOnce) {
    LibraryForm f;
    const std::string folder = f.sandbox.folder() + "/";
    // Listed as a file, then swapped for a pipe that nobody ever writes to.
    ASSERT_EQ(::mkfifo((folder + "Band - Pipe.mp3").c_str(), 0600), 0);
    f.form.AddMp3File("Band - Pipe.mp3", folder);
    EXPECT_EQ(f.form.MyMp3Files.Count(), 0);
    EXPECT_TRUE(f.logged("skipped: Band - Pipe.mp3 is not a regular file"));

    // The readers refuse it too, when it turns up after that check.
    ID3v1 v1;
    v1.Read(folder + "Band - Pipe.mp3");
    EXPECT_FALSE(v1.valid);
    EXPECT_EQ(v1.errorText, "Unable to open file " + folder + "Band - Pipe.mp3");
    ID3v2 v2;
    v2.Read(folder + "Band - Pipe.mp3");
    EXPECT_FALSE(v2.valid);
    EXPECT_EQ(v2.errorText, "Unable to read data from file");
    EXPECT_EQ(OpenExclusive(folder + "Band - Pipe.mp3"), -1);
}

TEST(SharedList, ALinkIsNeverReadThroughWhereverItPoints) {
    LibraryForm f;
    Sandbox elsewhere;
    elsewhere.write("secret", Id3v1File("Secret", "Text"));
    f.sandbox.write("Music/Band - Real.mp3", Id3v1File("Band", "Real"));
    const std::string folder = f.sandbox.path("Music/");
    ASSERT_EQ(::symlink(elsewhere.path("secret").c_str(), (folder + "Artist - Secret.mp3").c_str()), 0);
    ASSERT_EQ(::symlink("Band - Real.mp3", (folder + "Band - Again.mp3").c_str()), 0);
    f.form.AddMp3File("Artist - Secret.mp3", folder);
    f.form.AddMp3File("Band - Again.mp3", folder);
    EXPECT_EQ(f.form.MyMp3Files.Count(), 0);
    EXPECT_TRUE(f.logged("skipped: Artist - Secret.mp3 is not a regular file"));
    ID3v1 v1;
    v1.Read(folder + "Artist - Secret.mp3");
    EXPECT_FALSE(v1.valid);
    EXPECT_EQ(OpenExclusive(folder + "Band - Again.mp3"), -1);
}

TEST(SharedList, AFileHeldByAnotherReaderAddsNoRowFromItsName) {
    LibraryForm f;
    f.sandbox.write("Held - Song.mp3", std::string(500, '\xFF'));
    const int holder = OpenExclusive(f.sandbox.path("Held - Song.mp3"));
    ASSERT_GE(holder, 0);
    f.form.AddMp3File("Held - Song.mp3", f.sandbox.folder() + "/");
    CloseExclusive(holder);
    EXPECT_EQ(f.form.MyMp3Files.Count(), 0);
    EXPECT_EQ(f.debug.back(), "Adding simple mp3 Held - Song.mp3");
}

TEST(SharedList, AFileHeldByAnotherReaderStillGivesItsId3v1Row) {
    LibraryForm f;
    const std::string folder = f.sandbox.folder() + "/";
    const std::string bytes = Id3v2File("V2 Artist", "V2 Title", Id3v1File("V1 Artist", "V1 Title"));
    f.sandbox.write("Held - Song.mp3", bytes);
    ::unlink(f.sandbox.path("id3v2.txt").c_str());
    const int holder = OpenExclusive(folder + "Held - Song.mp3");
    ASSERT_GE(holder, 0);
    f.form.AddMp3File("Held - Song.mp3", folder);
    CloseExclusive(holder);
    // ID3v1 reads shared; ID3v2 cannot open the file and leaves no "opened file".
    ASSERT_EQ(f.form.MyMp3Files.Count(), 1);
    EXPECT_EQ(RowText(f.form.MyMp3Files.Item(0)),
              "V1 Artist|V1 Title|||128|" + std::to_string(bytes.size()) + "||Held - Song.mp3|" + folder);
    EXPECT_EQ(f.debug.back(), "Addding Id3v1: Held - Song.mp3");
    EXPECT_EQ(f.sandbox.read("id3v2.txt"), "opening file\n" + folder + "Held - Song.mp3\n");

    // Once it is let go the ID3v2 tag is read, and reading holds no lock afterwards.
    f.form.AddMp3File("Held - Song.mp3", folder);
    EXPECT_EQ(f.debug.back(), "Addding Id3v2: Held - Song.mp3");
    const int after = OpenExclusive(folder + "Held - Song.mp3");
    EXPECT_GE(after, 0);
    CloseExclusive(after);
}

TEST(SharedList, DescribingAFileGivesTheReasonWhenNoRowResults) {
    std::vector<std::string> lines;
    std::string why;
    EXPECT_FALSE(DescribeMp3File("Gone - Song.mp3", "/nonexistent/", lines, &why));
    EXPECT_EQ(why, "the file cannot be opened for exclusive reading");
    EXPECT_FALSE(DescribeMp3File("Song.mp3", "/nonexistent/", lines, &why));
    EXPECT_EQ(lines.back(), "file Song.mp3 doesn`t have valid name");
}

TEST(SharedListOrder, RowsAreInsertedWhereAStableSortPutsThem) {
    LibraryForm f;
    f.form.sortColumn = 1;  // by song
    const std::vector<std::string> songs{"beta", "Alpha", "alpha", "b", "BETA", "", "alphabet", "_x", "zeta", "ALPHA"};
    std::vector<TListItem> added;
    for (size_t i = 0; i < songs.size(); ++i) {
        added.push_back(Row("artist " + std::to_string(i), songs[i]));
        f.form.InsertMp3Row(added.back());
    }
    std::stable_sort(added.begin(), added.end(),
                     [&](const TListItem& a, const TListItem& b) { return f.form.MyMp3FilesCompare(a, b) < 0; });
    std::vector<std::string> expected, actual;
    for (const auto& item : added) expected.push_back(item.caption);
    actual = Captions(f.form.MyMp3Files);
    EXPECT_EQ(actual, expected);
    // Letters ignore case, other bytes count by value ("_" after the
    // letters folded to capitals), a beginning comes first.
    std::vector<std::string> songOrder;
    for (const auto& item : f.form.MyMp3Files.Items()) songOrder.push_back(item.subItems[0]);
    EXPECT_EQ(songOrder,
              (std::vector<std::string>{"", "Alpha", "alpha", "ALPHA", "alphabet", "b", "beta", "BETA", "zeta", "_x"}));
}

TEST(SharedListOrder, AColumnClickSortsAsTextAlwaysAscendingAndMovesTheMark) {
    LibraryForm f;
    for (const char* size : {"900", "1000", "25", "1000000"})
        f.form.InsertMp3Row(Row(std::string("a") + size, "s", size));
    EXPECT_EQ(f.form.MyMp3Files.Columns()[0].imageIndex, 2);

    auto sizes = [&] {
        std::vector<std::string> out;
        for (const auto& item : f.form.MyMp3Files.Items()) out.push_back(item.subItems[4]);
        return out;
    };
    f.form.MyMp3FilesColumnClick(5);  // "Dydis"
    const std::vector<std::string> byText{"1000", "1000000", "25", "900"};
    EXPECT_EQ(sizes(), byText);
    EXPECT_EQ(f.form.MyMp3Files.Columns()[5].imageIndex, 2);
    EXPECT_EQ(f.form.MyMp3Files.Columns()[0].imageIndex, -1);
    f.form.MyMp3FilesColumnClick(5);
    EXPECT_EQ(sizes(), byText);
    EXPECT_EQ(f.form.MyMp3Files.Columns()[5].imageIndex, 2);

    // A new row goes to its place by the clicked column.
    f.form.InsertMp3Row(Row("new", "s", "3"));
    EXPECT_EQ(f.form.MyMp3Files.Item(3).caption, "new");  // "3" after "25", before "900"

    f.form.MyMp3FilesColumnClick(0);
    EXPECT_EQ(Captions(f.form.MyMp3Files), (std::vector<std::string>{"a1000", "a1000000", "a25", "a900", "new"}));
    EXPECT_EQ(f.form.MyMp3Files.Columns()[5].imageIndex, -1);
    EXPECT_EQ(f.form.MyMp3Files.Columns()[0].imageIndex, 2);
}

}  // namespace
