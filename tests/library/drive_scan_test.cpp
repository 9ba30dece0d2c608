#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <map>

#include "library_test_helpers.h"
#include "support/wait.h"

namespace {

// Runs a scan over drives set by SONDREL_DRIVES and collects what it shows.
struct ScanRun {
    ScopedEnv drives;
    LibraryForm f;
    std::vector<std::string> labels;
    std::map<std::string, qint64> firstSeen;  // debug line -> ms after the start
    QElapsedTimer clock;

    explicit ScanRun(const std::string& table) : drives("SONDREL_DRIVES", table) {
        QObject::connect(&f.form.FindLabel, &TLabel::changed, [this] { labels.push_back(f.form.FindLabel.Text()); });
        QObject::connect(&f.form, &TMainForm::debugLogged,
                         [this](const std::string& line) { firstSeen.emplace(line.substr(25), clock.elapsed()); });
    }

    bool run() {
        clock.start();
        f.form.SearchMyMp3ButtonClick();
        return WaitUntil([this] { return f.form.SearchMyMp3Button.Enabled(); }, 60000);
    }
    bool shown(const std::string& label) const {
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    }
    bool checked(const std::string& path) const { return f.logged("Checking: " + path); }
};

TEST(DriveScan, WalksTheDrivesAndAddsTheFilesThatLookLikeMp3) {
    Sandbox outside;  // the drives live outside the program folder
    const std::string c = outside.path("music"), d = outside.path("empty");
    outside.write("music/Root - Track.mp3", std::string(300, '\xFF'));
    outside.write("music/Rock/Band - Song.MP3", std::string(400, '\xFF'));
    outside.write("music/Rock/Deep/Inner/x.mp3", "");
    outside.write("music/songmp3", "");
    outside.write("music/p3", "");
    outside.write("music/song.mp3.bak", "");
    outside.write("music/.song.mp3", "");
    outside.write("music/.cache/Hidden - Song.mp3", std::string(300, '\xFF'));
    outside.mkdir("empty");
    ASSERT_EQ(::symlink(".", (c + "/loop").c_str()), 0);
    ASSERT_EQ(::symlink("Rock", (c + "/Dir Link - x.mp3").c_str()), 0);
    ASSERT_EQ(::symlink("Root - Track.mp3", (c + "/Link - Track.mp3").c_str()), 0);
    outside.write("secret", std::string(300, '\xFF'));
    ASSERT_EQ(::symlink(outside.path("secret").c_str(), (c + "/Secret - Link.mp3").c_str()), 0);
    ASSERT_EQ(::mkfifo((c + "/Pipe - Song.mp3").c_str(), 0600), 0);

    ScanRun scan("C=" + c + ";D=" + d);
    scan.f.form.InsertMp3Row(Row("Old", "Row"));
    ASSERT_TRUE(scan.run());
    TMainForm& form = scan.f.form;

    EXPECT_TRUE(scan.checked(c + "/Root - Track.mp3"));
    EXPECT_TRUE(scan.checked(c + "/Rock/Band - Song.MP3"));  // case of the folders kept
    EXPECT_TRUE(scan.checked(c + "/Rock/Deep/Inner/x.mp3"));
    EXPECT_TRUE(scan.checked(c + "/songmp3"));
    // Links are not taken, not even to a file on the same drive.
    for (const char* skipped :
         {"/Link - Track.mp3", "/Secret - Link.mp3", "/p3", "/song.mp3.bak", "/.song.mp3", "/.cache/Hidden - Song.mp3",
          "/Dir Link - x.mp3", "/Pipe - Song.mp3", "/loop/Root - Track.mp3"})
        EXPECT_FALSE(scan.checked(c + skipped)) << skipped;
    EXPECT_TRUE(scan.shown("Searching in: " + c));
    EXPECT_TRUE(scan.shown("Searching in: " + c + "/Rock/Deep/Inner"));
    EXPECT_TRUE(scan.shown("Searching in: " + d));
    EXPECT_FALSE(scan.shown("Searching in: " + c + "/loop"));

    // The old row went when the scan started; the found ones are sorted.
    ASSERT_EQ(form.MyMp3Files.Count(), 2);
    EXPECT_EQ(RowText(form.MyMp3Files.Item(0)), "Band |Song|||128|400||Band - Song.MP3|" + c + "/Rock/");
    EXPECT_EQ(RowText(form.MyMp3Files.Item(1)), "Root |Track|||128|300||Root - Track.mp3|" + c + "/");
    for (const auto& item : form.MyMp3Files.Items()) EXPECT_EQ(item.imageIndex, 0);

    // x.mp3 and songmp3 have neither a tag nor an "artist - song" name.
    EXPECT_EQ(form.FindLabel.Text(), "Viso siulomu bylu: 2; nesiulomos del vardo: 2");
    EXPECT_EQ(scan.f.sandbox.read("Temp/mymp3.dat"),
              "230 POST|Band|Song|NULL|NULL|128|400|NULL|Band - Song.MP3|" + c +
                  "/Rock/|\r\n"
                  "230 POST|Root|Track|NULL|NULL|128|300|NULL|Root - Track.mp3|" +
                  c + "/|\r\n");
    EXPECT_TRUE(form.Mp3ListRefresh.isActive());
    EXPECT_FALSE(form.NextDriveSearch.isActive());
    EXPECT_EQ(form.BoxImage.Height(), 16);
    EXPECT_EQ(form.SearchImage.Height(), 0);
    EXPECT_FALSE(form.scanRoot);
    EXPECT_EQ(std::count(scan.f.debug.begin(), scan.f.debug.end(), "checking next drive"), 26);
    EXPECT_TRUE(scan.f.logged("checking drive C:"));
    EXPECT_TRUE(scan.f.logged("checking drive D:"));
    EXPECT_FALSE(scan.f.logged("checking drive E:"));
}

TEST(DriveScan, EachLevelIsListedAboutHalfASecondAfterItsDiscovery) {
    Sandbox outside;
    const std::string z = outside.path("z");
    outside.write("z/A - top.mp3", "");
    outside.write("z/one/A - one.mp3", "");
    outside.write("z/one/two/A - two.mp3", "");
    ScanRun scan("Z=" + z);  // Z: the scan ends as soon as its tree is done
    ASSERT_TRUE(scan.run());

    const qint64 drive = scan.firstSeen.at("checking drive Z:");
    const qint64 top = scan.firstSeen.at("Checking: " + z + "/A - top.mp3");
    const qint64 one = scan.firstSeen.at("Checking: " + z + "/one/A - one.mp3");
    const qint64 two = scan.firstSeen.at("Checking: " + z + "/one/two/A - two.mp3");
    // Timers may fire a little early (coarse timers allow 5%).
    EXPECT_GE(drive, 25 * 190);
    EXPECT_GE(top - drive, 470);
    EXPECT_GE(one - top, 470);
    EXPECT_GE(two - one, 470);
    EXPECT_EQ(scan.f.form.MyMp3Files.Count(), 3);
}

TEST(DriveScan, ALargeDirectoryIsListedWholeBeforeItsSubdirectories) {
    Sandbox outside;
    const std::string z = outside.path("big");
    // Enough files that listing them takes several turns of the walk.
    for (int i = 0; i < 3000; ++i)
        outside.write("big/Band " + std::to_string(i) + " - Song.mp3", Id3v1File("Artist " + std::to_string(i), "T"));
    outside.write("big/sub/Last - Song.mp3", "");
    ScanRun scan("Z=" + z);
    ASSERT_TRUE(scan.run());
    EXPECT_EQ(scan.f.form.MyMp3Files.Count(), 3001);
    EXPECT_EQ(scan.f.form.FindLabel.Text(), "Viso siulomu bylu: 3001");
    const auto label = std::find(scan.labels.begin(), scan.labels.end(), "Searching in: " + z);
    EXPECT_NE(label, scan.labels.end());
    EXPECT_NE(std::find(label, scan.labels.end(), "Searching in: " + z + "/sub"), scan.labels.end());
    EXPECT_LT(scan.firstSeen.at("Checking: " + z + "/Band 2999 - Song.mp3"),
              scan.firstSeen.at("Checking: " + z + "/sub/Last - Song.mp3"));
}

TEST(DriveScan, WithoutFixedDrivesTheScanStillEndsAndWritesTheArchive) {
    ScanRun scan("");
    scan.f.sandbox.write("Temp/mymp3.dat", "230 POST|A|S|NULL|NULL|128|1|NULL|a.mp3|/m/|\r\n");
    scan.clock.start();
    scan.f.form.StartMp3Scan();
    EXPECT_FALSE(scan.f.form.SearchMyMp3Button.Enabled());
    EXPECT_EQ(scan.f.form.SearchImage.Height(), 16);
    EXPECT_EQ(scan.f.form.BoxImage.Height(), 0);
    scan.f.form.InsertMp3Row(Row("Found", "Meanwhile"));
    scan.f.form.StartMp3Scan();  // running: nothing happens
    EXPECT_EQ(scan.f.form.MyMp3Files.Count(), 1);
    ASSERT_TRUE(WaitUntil([&] { return scan.f.form.SearchMyMp3Button.Enabled(); }, 60000));
    EXPECT_GE(scan.clock.elapsed(), 26 * 190);
    EXPECT_EQ(scan.f.form.FindLabel.Text(), "Viso siulomu bylu: 1");
    EXPECT_EQ(scan.f.sandbox.read("Temp/mymp3.dat"),
              "230 POST|Found|Meanwhile|NULL|2001|128|1000|NULL|Found - Meanwhile.mp3|/srv/music/|\r\n");
}

}  // namespace
