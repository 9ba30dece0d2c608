// The download engine under the faults a user meets: a full disk, a server
// that sends more than the file, partial files that are whole already or
// belong to another file. A row says "Done" only with the owner's bytes in
// Downloaded, and every failure leaves one line in the debug log.

#include "support/file_size_limit.h"
#include "support/scripted_ftp_server.h"
#include "transfer_fixture.h"
#include "transfers/format_size.h"
#include "transfers/transfer_row.h"

namespace {

class DownloadFaults : public TransferTest {
protected:
    bool add(const std::string& file, size_t size, const std::string& host = {}) {
        return form->downloadPool->AddDownload(host.empty() ? address : host, file, std::to_string(size), "jonas");
    }
};

TEST_F(DownloadFaults, AFullDiskLeavesTheRowWaitingWithTheBytesOnDiskAndTheRetryFinishesIt) {
    const std::string content = RandomBytes(2622440, 21);
    const size_t room = 2097152;
    sandbox.write("ftp/song.mp3", content);
    RowWatch watch(downloads());
    {
        FileSizeLimit full(room);
        ASSERT_TRUE(add("song.mp3", content.size()));
        ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Queued"));
        RunEventsFor(100);
    }
    const TListItem& row = *rowOf(downloads(), "song.mp3");
    EXPECT_EQ(row.imageIndex, 6);
    EXPECT_EQ(row.subItem(3), FormatSize(room, false));  // what is on disk, not what was received
    EXPECT_EQ(row.subItem(4), "79");
    EXPECT_FALSE(watch.saw("song.mp3 Done"));
    EXPECT_FALSE(sandbox.exists("Downloaded/song.mp3"));
    EXPECT_TRUE(form->requestQueue.empty());
    EXPECT_EQ(sandbox.read(partial("jonas", "song.mp3", content.size())).size(), room);
    EXPECT_EQ(debugCount("Download of song.mp3 stopped: Unable to write local file, error #27 (File too large)"), 1);

    // Room again: the retry resumes at the length on disk.
    form->Mp3ReceiveRetryTimerTimer();
    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done"));
    EXPECT_TRUE(sandbox.read("Downloaded/song.mp3") == content);
    EXPECT_EQ(form->requestQueue, (std::vector<std::string>{deleteLine("jonas", "song.mp3", content.size())}));
}

// A server on the FTP port of an address of its own that sends the file and
// then `more`, as a server whose file is longer than announced would (or,
// with `endless`, the file's bytes again and again until the client closes
// the data connection).
std::unique_ptr<ScriptedFtpServer> Overrunning(const std::string& host, const std::string& content,
                                               const std::string& more, bool endless) {
    return std::make_unique<ScriptedFtpServer>(
        host,
        [content, more, endless](ScriptedFtpSession& s) {
            s.Login();
            s.Passive();
            s.Answer("150 Opening data connection");
            if (endless) {
                s.StreamData(content, size_t{1} << 34);
            } else {
                s.SendData(content);
                s.SendData(more);
            }
            s.CloseData();
            // The stream ends when the client closes it; the longer file was sent whole.
            s.Send(endless ? "426 Connection closed; transfer aborted\r\n" : "226 Transfer complete\r\n");
            s.Answer("221 Goodbye");
            s.WaitForClose();
        },
        1510);
}

TEST_F(DownloadFaults, AServerThatSendsMoreThanTheFileGivesTheWholeFileAndNoMore) {
    struct Case {
        const char* name;
        bool endless;
    };
    for (const Case c : {Case{"a megabyte too much", false}, Case{"an endless stream", true}}) {
        SCOPED_TRACE(c.name);
        const std::string host = TestLoopbackAddress(c.endless ? 6 : 5);
        const std::string content = RandomBytes(700001, c.endless ? 23 : 22);
        auto server = Overrunning(host, content, RandomBytes(1024 * 1024, 24), c.endless);
        const std::string file = c.endless ? "endless.mp3" : "more.mp3";
        ASSERT_TRUE(add(file, content.size(), host));
        ASSERT_TRUE(waitForStatus(downloads(), file, "Done"));
        EXPECT_TRUE(sandbox.read("Downloaded/" + file) == content);
        EXPECT_EQ(rowOf(downloads(), file)->subItem(4), "100");
        EXPECT_EQ(debugCount("FTP server sent more than the " + std::to_string(content.size()) + " bytes of " + file +
                             ": the rest was not taken"),
                  1);
        EXPECT_TRUE(WaitUntil([&] { return server->finished(); }));
        EXPECT_EQ(server->commands().back(), "QUIT");
    }
    EXPECT_EQ(form->requestQueue.size(), 2u);
}

TEST_F(DownloadFaults, APartialThatIsAlreadyWholeIsDeliveredAtOnce) {
    // The program stopped after the last byte; the server no longer has the file.
    const std::string content = RandomBytes(40000, 25);
    sandbox.write(partial("jonas", "song.mp3", content.size()), content);
    sandbox.write("Downloaded/song.mp3", "an older file of that name");
    ASSERT_TRUE(add("song.mp3", content.size()));
    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done: song (2).mp3"));
    EXPECT_EQ(downloads().Item(0).imageIndex, 0);
    EXPECT_TRUE(sandbox.read("Downloaded/song (2).mp3") == content);
    EXPECT_EQ(sandbox.read("Downloaded/song.mp3"), "an older file of that name");
    EXPECT_EQ(form->requestQueue, (std::vector<std::string>{deleteLine("jonas", "song.mp3", content.size())}));
    EXPECT_FALSE(debugLogged("ftp download Request done"));  // no FTP session was needed
}

TEST_F(DownloadFaults, APartialOfAnotherFileIsNeverMixedIn) {
    const std::string content = RandomBytes(300000, 26);
    sandbox.write("ftp/01 - Intro.mp3", content);
    // Another owner's file of that name, and this owner's file of another size.
    const std::string ona = partial("ona", "01 - Intro.mp3", content.size());
    const std::string other = partial("jonas", "01 - Intro.mp3", 100000);
    sandbox.write(ona, std::string(120000, 'o'));
    sandbox.write(other, std::string(50000, 'j'));
    ASSERT_TRUE(add("01 - Intro.mp3", content.size()));
    ASSERT_TRUE(waitForStatus(downloads(), "01 - Intro.mp3", "Done"));
    EXPECT_TRUE(sandbox.read("Downloaded/01 - Intro.mp3") == content);
    // Theirs stay, for their own downloads.
    EXPECT_EQ(sandbox.read(ona), std::string(120000, 'o'));
    EXPECT_EQ(sandbox.read(other), std::string(50000, 'j'));
}

TEST_F(DownloadFaults, APartialLongerThanTheFileIsDroppedAndTheFileFetchedFromItsStart) {
    const std::string content = RandomBytes(30000, 27);
    sandbox.write("ftp/song.mp3", content);
    sandbox.write(partial("jonas", "song.mp3", content.size()), content + "and more");
    ASSERT_TRUE(add("song.mp3", content.size()));
    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done"));
    EXPECT_TRUE(sandbox.read("Downloaded/song.mp3") == content);
    EXPECT_EQ(debugCount("Partial file of song.mp3 is longer than the file (30008 > 30000 bytes): starting again "
                         "from zero"),
              1);
    EXPECT_FALSE(debugLogged("Download of song.mp3 stopped"));
}

TEST_F(DownloadFaults, ANameWithAQuoteTravelsFromTheOwnersDiskToTheRequester) {
    // The owner's side: a shared file whose name holds a double quote.
    sandbox.mkdir("music");
    const std::string content = RandomBytes(50000, 28);
    sandbox.write("music/Band - It\"s.mp3", content);
    TListItem shared;
    shared.caption = "Band";
    shared.subItems = {
        "It\"s", "", "", "128", std::to_string(content.size()), "", "Band - It\"s.mp3", sandbox.path("music") + "/"};
    form->MyMp3Files.Add(shared);
    sandbox.write("Temp/upll.dat", address + ":Band - It\"s.mp3:" + std::to_string(content.size()) + ":petras\r\n");
    form->LoadUploadList();
    ASSERT_TRUE(WaitUntil([&] { return uploads().Count() == 0; }));
    EXPECT_TRUE(sandbox.read("ftp/Band - It's.mp3") == content);

    // The requester's side fetches it.
    ASSERT_TRUE(add("Band - It\"s.mp3", content.size()));
    ASSERT_TRUE(waitForStatus(downloads(), "Band - It\"s.mp3", "Done"));
    EXPECT_TRUE(sandbox.read("Downloaded/Band - It~s.mp3") == content);
}

}  // namespace

namespace {

// One FTP session on port 1510 of `host`: the file from its first byte,
// after answering a REST (when the client sends one) with 350 as if it
// would restart there.
std::unique_ptr<ScriptedFtpServer> FromTheStart(const std::string& host, const std::string& content) {
    return std::make_unique<ScriptedFtpServer>(
        host,
        [content](ScriptedFtpSession& s) {
            s.Login();
            s.Passive();
            const std::string command = s.Next();
            if (command.rfind("REST ", 0) == 0) {
                s.Send("350 Restarting at " + command.substr(5) + "\r\n");
                s.Answer("150 Opening data connection");
            } else {
                s.Send("150 Opening data connection\r\n");
            }
            s.SendData(content);
            s.CloseData();
            s.Send("226 Transfer complete\r\n");
            s.Answer("221 Goodbye");
            s.WaitForClose();
        },
        1510);
}

TEST_F(DownloadFaults, ARestartTheServerIgnoresDropsThePartialAndTheFileComesWholeFromZero) {
    const std::string host = TestLoopbackAddress(11);
    const std::string content = RandomBytes(100000, 31);
    const std::string part = partial("jonas", "song.mp3", content.size());
    sandbox.write(part, content.substr(0, 50000));
    RowWatch watch(downloads());
    auto server = FromTheStart(host, content);
    ASSERT_TRUE(add("song.mp3", content.size(), host));
    ASSERT_TRUE(WaitUntil([&] {
        const TListItem* row = rowOf(downloads(), "song.mp3");
        return server->finished() && row && row->imageIndex == kImageWaiting;
    }));
    EXPECT_EQ(server->commands().at(4), "REST 50000");  // after USER, PASS, TYPE and PASV
    const TListItem& row = *rowOf(downloads(), "song.mp3");
    EXPECT_EQ(row.subItem(kColumnStatus), "Queued");
    EXPECT_EQ(TransferReason(row), "Laukia: FTP serveris netesia nuo 50000 baito, byla bus siunciama is naujo");
    EXPECT_FALSE(sandbox.exists(part));
    EXPECT_FALSE(sandbox.exists("Downloaded/song.mp3"));
    EXPECT_TRUE(form->requestQueue.empty());
    EXPECT_EQ(debugCount("FTP server " + host +
                         " did not restart song.mp3 at 50000 bytes (it sent more than the 100000 bytes announced): "
                         "partial file dropped, starting again from zero"),
              1);

    // The next attempt asks for no restart and gets the file whole.
    server.reset();
    server = FromTheStart(host, content);
    form->Mp3ReceiveRetryTimerTimer();
    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done"));
    EXPECT_TRUE(sandbox.read("Downloaded/song.mp3") == content);
    for (const std::string& command : server->commands()) EXPECT_NE(command.rfind("REST", 0), 0u) << command;
    int done = 0;
    for (const std::string& state : watch.states) done += state == "song.mp3 Done";
    EXPECT_EQ(done, 1);
}

}  // namespace
