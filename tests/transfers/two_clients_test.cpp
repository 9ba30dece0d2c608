// A file travels between two users: the requester is the console program in
// a program folder of its own, driven by its commands; the owner is a window
// model in this process; the scripted index server passes the request from
// one to the other, and a real FTP server holds the file in between.

#include <QObject>

#include "support/program_process.h"
#include "support/scripted_index_server.h"
#include "support/web_server.h"
#include "transfer_fixture.h"
#include "transfers/format_size.h"

namespace {

using S = ScriptedIndexServer;

TEST(TwoClients, ARequestedFileGoesFromTheOwnerThroughTheFtpServerToTheRequester) {
    Sandbox ownerBox;
    ScriptedDialogs dialogs;
    TMainForm owner(dialogs);
    owner.FormCreate();
    QuietTimers(owner);
    owner.person->name = "jonas";
    owner.person->sex = "1";
    const std::string content = RandomBytes(3 * 1024 * 1024 + 99, 31);
    const std::string size = std::to_string(content.size());
    ownerBox.write("music/song.mp3", content);
    TListItem shared;
    shared.caption = "Artist";
    shared.subItems = {"Song", "Album", "2001", "128", size, "", "song.mp3", ownerBox.path("music") + "/"};
    owner.MyMp3Files.Add(shared);

    const std::string a = TestLoopbackAddress();
    ScriptedIndexServer server(a, true);
    ASSERT_TRUE(server.listening());
    ownerBox.mkdir("ftp");
    FtpServer ftp(a, ownerBox.path("ftp"));
    ASSERT_TRUE(ftp.running());
    ownerBox.write("www/pelkor/servlist.txt", "Pelkor\nKaunas\n" + a + "\n");
    WebServer web(TestLoopbackAddress(100), ownerBox.path("www"));
    ASSERT_TRUE(web.running());
    server.configure(
        [&](S::Script& s) { s.searchResult = a + "|jonas|Artist|Song|Album|2001|128|" + size + "|NULL|song.mp3\r\n"; });

    ASSERT_TRUE(ConnectAndLogIn(owner, server));
    owner.UploadListRefresh.setInterval(1000);
    owner.Mp3ReceiveRetryTimer.start();
    bool uploadRowAppeared = false;
    QObject::connect(&owner.UploadListView, &QAbstractItemModel::rowsInserted, [&] { uploadRowAppeared = true; });
    RowWatch uploads(owner.UploadListView);

    // The requester, in its own folder.
    Sandbox requesterBox;
    requesterBox.write("Temp/person.txt", "petras\n\n\nVilnius\n1\n");
    requesterBox.mkdir("music");
    ProgramProcess requester(ProgramProcess::Built("sondrel"), {"--headless"}, requesterBox.folder(),
                             {{"SONDREL_SERVER_INDEX_URL", web.url("/pelkor/servlist.txt")},
                              {"SONDREL_SERVER", a},
                              {"SONDREL_DRIVES", "C=" + requesterBox.path("music")}});
    ASSERT_TRUE(server.waitForLine(S::Session, "230 USERDATA petras:.*", 60000)) << requester.err();
    ASSERT_TRUE(WaitUntil([&] { return server.connections(S::Search) >= 2; }, 20000));
    ASSERT_TRUE(requester.waitForStderr("download list received", 20000)) << requester.err();

    requester.write("search song\n");
    ASSERT_TRUE(server.waitForLine(S::Search, "230 SEARCH\\|song\\|.*\\|petras\\|", 20000));
    ASSERT_TRUE(requester.waitForStderr("Received data from server", 20000)) << requester.err();
    requester.write("results\n");
    ASSERT_TRUE(requester.waitForStdout("1|jonas|Artist|Song|Album|2001|128|" + size + "||song.mp3"))
        << requester.out();

    const std::string row = "download|0|jonas|song.mp3|" + FormatSize(content.size(), false) + "|";
    requester.write("download 1\ntransfers\n");
    ASSERT_TRUE(requester.waitForStdout(row + "0|0|00:00:00|0 Kb/s|Connecting")) << requester.out();
    const std::string insert = "230 REQUEST|INSERT|petras|jonas|song.mp3|" + size + "|" + a + "|";
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const std::string& line : server.lines(S::Session))
                if (line == insert) return true;
            return false;
        },
        20000));

    // Not on the FTP server yet: the download waits and is tried again every 5 s.
    ASSERT_TRUE(requester.waitForStderr("ftp download Request done", 20000)) << requester.err();
    requester.write("transfers\n");
    ASSERT_TRUE(requester.waitForStdout("|Queued")) << requester.out();
    ASSERT_TRUE(requester.waitForStderr("Trying to resume download", 20000)) << requester.err();
    EXPECT_FALSE(requesterBox.exists("Downloaded/song.mp3"));

    // The index server lists the request for the owner, whose upload stores the file.
    server.configure([&](S::Script& s) { s.uploadList = a + ":song.mp3:" + size + ":petras\r\n"; });
    ASSERT_TRUE(WaitUntil([&] { return uploads.saw("song.mp3 Done"); }, 30000));
    server.configure([](S::Script& s) { s.uploadList = std::string(); });
    ASSERT_TRUE(WaitUntil([&] { return owner.UploadListView.Count() == 0; }, 10000));
    EXPECT_TRUE(uploadRowAppeared);
    EXPECT_EQ(ownerBox.read("ftp/song.mp3"), content);

    // The next retry fetches it; the request is reported fulfilled.
    const std::string del = "230 REQUEST\\|DELETE\\|petras\\|jonas\\|song.mp3\\|" + size + "\\|" + a + "\\|";
    ASSERT_TRUE(server.waitForLine(S::Session, del, 30000)) << requester.err();
    EXPECT_TRUE(requesterBox.read("Downloaded/song.mp3") == content);
    requester.write("transfers\n");
    ASSERT_TRUE(requester.waitForStdout(row + FormatSize(content.size(), false) + "|100|")) << requester.out();
    ASSERT_TRUE(requester.waitForStdout("|Done")) << requester.out();

    requester.write("quit\n");
    EXPECT_EQ(requester.waitForExit(), 0);
}

}  // namespace
