// The library from a user's point of view: a first start scans the drives,
// sends the list after login, a second start reads the archive instead, and
// "Surasti" scans again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "library/list_files.h"
#include "library_test_helpers.h"
#include "support/loopback.h"
#include "support/scripted_index_server.h"
#include "support/wait.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::vector<std::string> Rows(const TListView& list) {
    std::vector<std::string> rows;
    for (const auto& item : list.Items()) rows.push_back(RowText(item));
    return rows;
}

bool ByArtist(const std::string& a, const std::string& b) {
    auto upper = [](unsigned char c) { return static_cast<unsigned char>(std::toupper(c)); };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](unsigned char x, unsigned char y) { return upper(x) < upper(y); });
}

struct Start {
    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    std::vector<std::string> debug;
    Start() : form(std::make_unique<TMainForm>(dialogs)) {
        form->FormCreate();
        QuietTimers(*form);
        QObject::connect(form.get(), &TMainForm::debugLogged,
                         [this](const std::string& line) { debug.push_back(line.substr(25)); });
        form->Mp3RefreshTimer.start();  // as at start-up
    }
    int count(const std::string& line) const { return std::count(debug.begin(), debug.end(), line); }
};

TEST(FirstStart, ScansSendsTheListAndLaterStartsReadTheArchive) {
    Sandbox drive;
    const std::string music = drive.path("music");
    const std::string maker = std::string(SONDREL_SOURCE_DIR) + "/tests/fixtures/make_mp3_fixtures.py";
    // Five folders of the tagged fixtures: more than one batch.
    for (const char* sub : {"", "/Rock", "/Rock/Live", "/Pop", "/Jazz"}) {
        drive.mkdir("music" + std::string(sub));
        const std::string command = "/usr/bin/python3 '" + maker + "' '" + music + sub + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    Sandbox program;
    program.write("Temp/person.txt", "Jonas\njonas@example.lt\nslapta\nKaunas\n1\n");
    ScopedEnv drives("SONDREL_DRIVES", "C=" + music);
    ScriptedIndexServer server(TestLoopbackAddress());
    ASSERT_TRUE(server.listening());

    std::vector<std::string> firstRows, archive;
    {
        Start first;
        TMainForm& form = *first.form;
        ASSERT_TRUE(WaitUntil(
            [&] { return first.count("checking next drive") > 0 && form.SearchMyMp3Button.Enabled(); }, 60000));
        EXPECT_EQ(first.count("No mp3 files archive was found - trying to generate the list"), 1);
        firstRows = Rows(form.MyMp3Files);
        const int n = form.MyMp3Files.Count();
        EXPECT_GT(n, 50);
        EXPECT_EQ(n % 5, 0);
        // Song.mp3 and -Song.mp3 of each folder have no usable tag and no
        // "artist - song" name.
        EXPECT_EQ(form.FindLabel.Text(), "Viso siulomu bylu: " + std::to_string(n) + "; nesiulomos del vardo: 10");
        const std::vector<std::string> artists = Captions(form.MyMp3Files);
        EXPECT_TRUE(std::is_sorted(artists.begin(), artists.end(), ByArtist));
        auto has = [&](const std::string& row) {
            return std::find(firstRows.begin(), firstRows.end(), row) != firstRows.end();
        };
        EXPECT_TRUE(has("Old Artist|Old Song|Old Album|87|128|1379|Two digit year|Old Artist - Old Song.mp3|" + music +
                        "/Rock/"));
        EXPECT_TRUE(has("No Tags |Plain Song|||128|1251||No Tags - Plain Song.mp3|" + music + "/Pop/"));
        EXPECT_TRUE(has("A |A - B - C|||128|1251||A - B - C.mp3|" + music + "/"));

        archive = Lines(program.read("Temp/mymp3.dat"));
        ASSERT_EQ(archive.size(), static_cast<size_t>(n));

        // After login the whole list goes to the server, 50 lines at most a block.
        ASSERT_TRUE(ConnectAndLogIn(form, server));
        ASSERT_TRUE(
            WaitUntil([&] { return server.posts().size() >= archive.size() && form.requestState == -1; }, 30000));
        std::vector<std::string> expected;
        for (const std::string& line : archive)
            expected.push_back("230 POST|" + form.ftpServer + "|Jonas|" + line.substr(9));
        EXPECT_EQ(server.posts(), expected);
        for (const std::string& block : server.clientBlocks()) EXPECT_LE(Lines(block).size(), 50u);
        EXPECT_EQ(server.clientBlocks().size(), static_cast<size_t>((n + 49) / 50));
        form.MyClient.Close();
    }

    Start second;
    TMainForm& form = *second.form;
    ASSERT_TRUE(WaitUntil([&] { return form.MyMp3Files.Count() > 0; }, 10000));
    EXPECT_EQ(second.count("Trying to load mp3 files from archive"), 1);
    EXPECT_EQ(second.count("checking next drive"), 0);
    // The archive's rows, cleaned as written ('A ' comes back as 'A').
    std::vector<std::string> loaded;
    for (const auto& item : form.MyMp3Files.Items()) loaded.push_back(ArchiveLine(item));
    EXPECT_EQ(loaded, archive);
    EXPECT_EQ(form.FindLabel.Text(), "Viso siulomu bylu: " + std::to_string(firstRows.size()));

    form.SearchMyMp3ButtonClick();  // "Surasti"
    EXPECT_EQ(form.MyMp3Files.Count(), 0);
    ASSERT_TRUE(WaitUntil([&] { return form.SearchMyMp3Button.Enabled(); }, 60000));
    EXPECT_EQ(second.count("checking drive C:"), 1);
    EXPECT_EQ(Rows(form.MyMp3Files), firstRows);
}

}  // namespace
