// The whole network on one loopback address: this index server, a real FTP
// server, and two console programs in program folders of their own. The
// second finds a file of the first, takes it, and receives it whole; the
// fulfilled request leaves the server.

#include "console_node.h"
#include "indexd/store/store.h"
#include "server_fixture.h"
#include "support/file_size_limit.h"
#include "support/ftp_server.h"
#include "support/program_process.h"
#include "support/random_bytes.h"
#include "support/wait.h"
#include "transfers/partial_file.h"

namespace {

using EndToEnd = IndexServerTest;

TEST_F(EndToEnd, TheSecondUserFindsAFileOfTheFirstAndReceivesItWhole) {
    sandbox.mkdir("ftp");
    FtpServer ftp(address, sandbox.path("ftp"));
    ASSERT_TRUE(ftp.running());
    start([](ServerConfig& c) { c.name = "Sondrel test"; });

    auto ownerBox = UserFolder("jonas\njonas@example.org\njonas-pw\nKaunas\n1\n");
    const std::string fixtures = std::string(SONDREL_SOURCE_DIR) + "/tests/fixtures/make_mp3_fixtures.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + fixtures + "' '" + ownerBox->path("music") + "'").c_str()), 0);
    const std::string file = "Mutagen Artist - Mutagen Song.mp3";
    const std::string content = ownerBox->read("music/" + file);
    ASSERT_FALSE(content.empty());
    auto requesterBox = UserFolder("petras\npetras@example.org\npetras-pw\nVilnius\n1\n");

    auto owner = Console(*ownerBox, address);
    auto requester = Console(*requesterBox, address);
    // Both log in; the owner's files reach the server.
    ASSERT_TRUE(WaitUntil([&] { return server->logged("jonas shares"); }, 60000)) << owner->err();
    ASSERT_TRUE(WaitUntil([&] { return server->logged("petras logged in"); }, 60000)) << requester->err();
    ASSERT_TRUE(requester->waitForStderr("download list received", 30000)) << requester->err();

    requester->write("search mutagen song\n");
    ASSERT_TRUE(requester->waitForStdout("search: ", 20000)) << requester->err();  // the search has ended
    requester->write("results\n");
    const std::string size = std::to_string(content.size());
    ASSERT_TRUE(requester->waitForStdout("1|jonas|Mutagen Artist|Mutagen Song|Mutagen Album|2001|128|" + size + "|"))
        << requester->out();

    requester->write("download 1\n");
    ASSERT_TRUE(WaitUntil([&] { return server->logged("petras requests " + file + " of jonas"); }, 30000))
        << requester->err();
    std::string error;
    {
        auto store = Store::Open(database(), error);
        ASSERT_TRUE(store) << error;
        ASSERT_EQ(store->requestsFor("jonas").size(), 1u);
        EXPECT_EQ(store->requestsFor("jonas")[0].requester, "petras");
        EXPECT_EQ(store->requestsFor("jonas")[0].ftp, address);
    }

    // The owner's upload list names it, the file goes through the FTP
    // server, and the requester's retries take it.
    ASSERT_TRUE(WaitUntil([&] { return requesterBox->exists("Downloaded/" + file); }, 90000))
        << owner->err() << requester->err();
    EXPECT_TRUE(requesterBox->read("Downloaded/" + file) == content);
    EXPECT_TRUE(sandbox.read("ftp/" + file) == content);

    ASSERT_TRUE(WaitUntil([&] { return server->logged("petras fulfilled " + file + " of jonas"); }, 30000))
        << requester->err();
    auto store = Store::Open(database(), error);
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->requestsBy("petras").empty());
    EXPECT_TRUE(store->requestsFor("jonas").empty());
    requester->write("transfers\n");
    ASSERT_TRUE(requester->waitForStdout("|Done")) << requester->out();

    owner->write("quit\n");
    requester->write("quit\n");
    EXPECT_EQ(owner->waitForExit(), 0);
    EXPECT_EQ(requester->waitForExit(), 0);
}

// The number of the result row of `owner`'s `file` of `size` bytes in the
// output of "results", or 0.
int ResultRow(const std::string& out, const std::string& owner, const std::string& file, size_t size) {
    size_t at = 0;
    int found = 0;
    while (at < out.size()) {
        const size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        std::vector<std::string> fields;
        for (size_t from = 0;;) {
            const size_t bar = line.find('|', from);
            fields.push_back(line.substr(from, bar - from));
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        if (fields.size() == 10 && fields[1] == owner && fields[7] == std::to_string(size) && fields[9] == file)
            found = std::atoi(fields[0].c_str());
    }
    return found;
}

TEST_F(EndToEnd, EveryDoneFileIsTheOwnersFileAndNothingInDownloadedIsReplaced) {
    sandbox.mkdir("ftp");
    FtpServer ftp(address, sandbox.path("ftp"));
    ASSERT_TRUE(ftp.running());
    start([](ServerConfig& c) { c.name = "Sondrel test"; });

    // Two albums with a "Band - Track01.mp3" each, a name with a quote, and
    // names that the lists cannot carry.
    auto ownerBox = UserFolder("jonas\njonas@example.org\njonas-pw\nKaunas\n1\n");
    const std::string track = "Band - Track01.mp3", quoted = "Band - It\"s.mp3";
    const std::string first = RandomBytes(150001, 41), second = RandomBytes(230002, 42), quote = RandomBytes(90003, 43);
    ownerBox->write("music/a/" + track, first);
    ownerBox->write("music/b/" + track, second);
    ownerBox->write("music/" + quoted, quote);
    ownerBox->write("music/Band - A|B.mp3", RandomBytes(1000, 44));
    ownerBox->write("music/Band - 10:30.mp3", RandomBytes(1000, 45));

    // The requester has a file of that name already, and partial files of
    // the other album's track and of another owner's track of that size.
    auto requesterBox = UserFolder("petras\npetras@example.org\npetras-pw\nVilnius\n1\n");
    requesterBox->write("Downloaded/" + track, "my own recording");
    const std::string stale = "Downloaded/Temp/" + PartialFolderName("jonas", first.size()) + "/" + track;
    const std::string foreign = "Downloaded/Temp/" + PartialFolderName("ona", second.size()) + "/" + track;
    requesterBox->write(stale, std::string(100000, 's'));
    requesterBox->write(foreign, std::string(200000, 'f'));

    auto owner = Console(*ownerBox, address);
    auto requester = Console(*requesterBox, address);
    ASSERT_TRUE(WaitUntil([&] { return server->logged("jonas shares"); }, 60000)) << owner->err();
    ASSERT_TRUE(requester->waitForStderr("download list received", 60000)) << requester->err();
    EXPECT_TRUE(owner->waitForStderr("Not offered: " + ownerBox->path("music") + "/Band - A|B.mp3"));
    EXPECT_TRUE(owner->waitForStderr("Not offered: " + ownerBox->path("music") + "/Band - 10:30.mp3"));
    owner->write("status\n");
    EXPECT_TRUE(owner->waitForStdout("2 not offered for their name")) << owner->out();

    requester->write("search band\n");
    ASSERT_TRUE(requester->waitForStdout("search: ", 20000)) << requester->err();  // the search has ended
    requester->write("results\n");
    int secondRow = 0, quoteRow = 0;  // the rows may reach the pipe in more than one piece
    ASSERT_TRUE(WaitUntil([&] {
        secondRow = ResultRow(requester->out(), "jonas", track, second.size());
        quoteRow = ResultRow(requester->out(), "jonas", quoted, quote.size());
        return secondRow > 0 && quoteRow > 0;
    })) << requester->out();
    EXPECT_EQ(requester->out().find("A|B"), std::string::npos);

    requester->write("download " + std::to_string(secondRow) + "\ndownload " + std::to_string(quoteRow) + "\n");
    ASSERT_TRUE(WaitUntil([&] { return server->logged("petras fulfilled " + track + " of jonas"); }, 120000))
        << owner->err() << requester->err();
    ASSERT_TRUE(WaitUntil([&] { return server->logged("petras fulfilled " + quoted + " of jonas"); }, 60000))
        << owner->err() << requester->err();

    EXPECT_EQ(requesterBox->read("Downloaded/" + track), "my own recording");
    EXPECT_TRUE(requesterBox->read("Downloaded/Band - Track01 (2).mp3") == second);
    EXPECT_TRUE(requesterBox->read("Downloaded/Band - It~s.mp3") == quote);
    EXPECT_EQ(requesterBox->read(stale), std::string(100000, 's'));
    EXPECT_EQ(requesterBox->read(foreign), std::string(200000, 'f'));
    EXPECT_TRUE(requester->waitForStderr("the done file is Downloaded/Band - Track01 (2).mp3"));
    requester->write("transfers\n");
    ASSERT_TRUE(requester->waitForStdout("|Done: Band - Track01 (2).mp3")) << requester->out();
    ASSERT_TRUE(requester->waitForStdout("|Done")) << requester->out();

    owner->write("quit\n");
    requester->write("quit\n");
    EXPECT_EQ(owner->waitForExit(), 0);
    EXPECT_EQ(requester->waitForExit(), 0);
}

// A server whose password checks are all taken puts a login off; the
// console program, which gives up on a refused password, keeps trying and
// is in once checks can be made again.
TEST_F(EndToEnd, ALoginPutOffByABusyServerIsMadeAgainLater) {
    start([](ServerConfig& c) { c.passwordQueue = 0; });  // no check can wait: every one is put off
    auto box = UserFolder("jonas\njonas@example.org\njonas-pw\nKaunas\n1\n");
    auto node = Console(*box, address);
    ASSERT_TRUE(WaitUntil([&] { return server->logged("login for jonas put off"); }, 60000)) << node->err();
    restart();
    ASSERT_TRUE(WaitUntil([&] { return server->logged("jonas logged in"); }, 60000)) << node->err();
    EXPECT_NE(node->err().find("the server is full"), std::string::npos) << node->err();
    node->write("quit\n");
    EXPECT_EQ(node->waitForExit(), 0);
}

TEST_F(EndToEnd, AFullDiskLeavesTheDownloadWaitingAndALaterRunFinishesIt) {
    sandbox.mkdir("ftp");
    FtpServer ftp(address, sandbox.path("ftp"));
    ASSERT_TRUE(ftp.running());
    start([](ServerConfig& c) { c.name = "Sondrel test"; });
    auto ownerBox = UserFolder("jonas\njonas@example.org\njonas-pw\nKaunas\n1\n");
    const std::string file = "Band - Big.mp3";
    const std::string content = RandomBytes(2622440, 46);
    ownerBox->write("music/" + file, content);
    auto requesterBox = UserFolder("petras\npetras@example.org\npetras-pw\nVilnius\n1\n");
    const size_t room = 1048576;
    const std::string partial = "Downloaded/Temp/" + PartialFolderName("jonas", content.size()) + "/" + file;

    auto owner = Console(*ownerBox, address);
    std::unique_ptr<ProgramProcess> requester;
    {
        FileSizeLimit full(room);  // for the requester's whole run
        requester = Console(*requesterBox, address);
    }
    ASSERT_TRUE(WaitUntil([&] { return server->logged("jonas shares"); }, 60000)) << owner->err();
    ASSERT_TRUE(requester->waitForStderr("download list received", 60000)) << requester->err();
    requester->write("search big\n");
    ASSERT_TRUE(requester->waitForStdout("search: ", 20000)) << requester->err();  // the search has ended
    requester->write("results\n");
    ASSERT_TRUE(requester->waitForStdout("1|jonas|Band|Big|")) << requester->out();
    requester->write("download 1\n");

    // The owner's file reaches the FTP server; the requester's disk fills.
    const std::string failure =
        "Download of " + file + " stopped: Unable to write local file, error #27 (File too large)";
    ASSERT_TRUE(requester->waitForStderr(failure, 90000)) << owner->err() << requester->err();
    requester->write("transfers\n");
    ASSERT_TRUE(requester->waitForStdout("download|0|jonas|" + file + "|")) << requester->out();
    EXPECT_EQ(requester->out().find("|Done"), std::string::npos) << requester->out();
    EXPECT_FALSE(requesterBox->exists("Downloaded/" + file));
    EXPECT_TRUE(requesterBox->read(partial) == content.substr(0, room));
    requester->write("quit\n");
    EXPECT_EQ(requester->waitForExit(), 0);
    EXPECT_FALSE(server->logged("petras fulfilled " + file + " of jonas"));

    // With room again, the next run resumes the open request from the partial file.
    requester = Console(*requesterBox, address);
    ASSERT_TRUE(WaitUntil([&] { return server->logged("petras fulfilled " + file + " of jonas"); }, 90000))
        << requester->err();
    EXPECT_TRUE(requesterBox->read("Downloaded/" + file) == content);
    EXPECT_FALSE(requesterBox->exists(partial));

    owner->write("quit\n");
    requester->write("quit\n");
    EXPECT_EQ(owner->waitForExit(), 0);
    EXPECT_EQ(requester->waitForExit(), 0);
}

}  // namespace
