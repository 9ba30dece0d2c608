// Files whose names cannot travel in the list lines are not offered; the
// user sees how many were left out, and the debug log names each.

#include "library/offered_names.h"

#include <gtest/gtest.h>

#include "library_test_helpers.h"
#include "support/wait.h"

namespace {

TEST(OfferedNames, AScanLeavesOutNamesThatWouldBreakTheListsAndCountsThem) {
    Sandbox outside;
    const std::string music = outside.path("music");
    const std::string audio(400, '\xFF');
    for (const char* name : {"Band - Fine.mp3", "Band - It\"s.mp3", "Band - A|B.mp3", "Band - 10:30.mp3",
                             "Band - Two\nLines.mp3", "Band - Cr\r.mp3"})
        outside.write(std::string("music/") + name, audio);
    outside.write("music/Bad|Folder/Band - Inside.mp3", audio);
    // Without a usable tag, a name that is not "artist - song" cannot
    // describe the file either: left out, and counted too.
    outside.write("music/Dashless.mp3", audio);

    ScopedEnv drives("SONDREL_DRIVES", "C=" + music);
    LibraryForm f;
    f.form.SearchMyMp3ButtonClick();
    ASSERT_TRUE(WaitUntil([&] { return f.form.SearchMyMp3Button.Enabled(); }, 60000));

    std::vector<std::string> names;
    for (const TListItem& row : f.form.MyMp3Files.Items()) names.push_back(row.subItem(6));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Band - Fine.mp3", "Band - It\"s.mp3"}));
    EXPECT_EQ(f.form.FindLabel.Text(), "Viso siulomu bylu: 2; nesiulomos del vardo: 6");
    const std::string at = music + "/";
    EXPECT_TRUE(f.logged("Not offered: " + at + "Band - A|B.mp3 (the name holds a \"|\")"));
    EXPECT_TRUE(f.logged("Not offered: " + at + "Band - 10:30.mp3 (the name holds a \":\")"));
    EXPECT_TRUE(f.logged("Not offered: " + at + "Band - Two\nLines.mp3 (the name holds a line feed)"));
    EXPECT_TRUE(f.logged("Not offered: " + at + "Band - Cr\r.mp3 (the name holds a carriage return)"));
    EXPECT_TRUE(f.logged("Not offered: " + at + "Bad|Folder/Band - Inside.mp3 (the folder holds a \"|\")"));

    // The archive and the list for the server hold only what can be served.
    const std::string archive = f.sandbox.read("Temp/mymp3.dat");
    EXPECT_EQ(archive.find("A|B"), std::string::npos);
    EXPECT_NE(archive.find("Band - It\"s.mp3"), std::string::npos);
}

TEST(OfferedNames, TheCountShowsOnlyWhenFilesWereLeftOut) {
    EXPECT_EQ(SharedCountText(3, 0), "Viso siulomu bylu: 3");
    EXPECT_EQ(WhyNotOffered("Band - Song.mp3", "/music/a b/"), "");
    EXPECT_EQ(WhyNotOffered("Band - Song.mp3", "/music/a:b/"), "");  // the folder never goes into the ":" lists
}

}  // namespace
