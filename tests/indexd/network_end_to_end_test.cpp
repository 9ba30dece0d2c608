// A network of two index servers over a PostgreSQL of the test's own, a
// real FTP server, and two console programs, each on a front end of its
// own: an account made on one logs in on the other, a search on one finds
// the other's file, the request reaches its owner there, and the file
// travels.

#include <gtest/gtest.h>

#include <memory>

#include "console_node.h"
#include "running_index_server.h"
#include "support/ftp_server.h"
#include "support/loopback.h"
#include "support/postgres_server.h"
#include "support/program_process.h"
#include "support/sandbox.h"
#include "support/wait.h"

namespace {

TEST(NetworkEndToEnd, AnAccountFromOneFrontEndLogsInOnAnotherAndAFileTravelsBetweenThem) {
    PostgresServer pg;
    ASSERT_TRUE(pg.running()) << pg.error();
    Sandbox sandbox;
    sandbox.mkdir("ftp");
    const std::string a = TestLoopbackAddress(1), b = TestLoopbackAddress(2);
    FtpServer ftp(a, sandbox.path("ftp"));
    ASSERT_TRUE(ftp.running());
    std::vector<std::unique_ptr<RunningIndexServer>> frontEnds;
    for (const std::string& address : {a, b}) {
        frontEnds.push_back(
            std::make_unique<RunningIndexServer>(address, sandbox.path("unused.db"), [&](ServerConfig& c) {
                c.cluster = pg.conninfo();
                c.ftpServers = {a};
                c.name = "Sondrel " + address;
            }));
        ASSERT_TRUE(frontEnds.back()->started()) << frontEnds.back()->error();
    }
    ASSERT_TRUE(WaitUntil([&] { return frontEnds[0]->logged("network: linked with " + b); }, 20000));

    // The requester's account is made on B and used on A.
    auto requesterBox = UserFolder("petras\npetras@example.org\npetras-pw\nVilnius\n1\n");
    {
        auto first = Console(*requesterBox, b, {{"SONDREL_SERVER", b}});
        ASSERT_TRUE(first->waitForStderr("download list received", 60000)) << first->err();
        first->write("quit\n");
        EXPECT_EQ(first->waitForExit(), 0);
    }
    EXPECT_TRUE(frontEnds[1]->logged("registered petras"));

    auto ownerBox = UserFolder("jonas\njonas@example.org\njonas-pw\nKaunas\n1\n");
    const std::string fixtures = std::string(SONDREL_SOURCE_DIR) + "/tests/fixtures/make_mp3_fixtures.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + fixtures + "' '" + ownerBox->path("music") + "'").c_str()), 0);
    const std::string file = "Mutagen Artist - Mutagen Song.mp3";
    const std::string content = ownerBox->read("music/" + file);
    ASSERT_FALSE(content.empty());

    auto owner = Console(*ownerBox, b, {{"SONDREL_SERVER", b}});
    auto requester = Console(*requesterBox, a, {{"SONDREL_SERVER", a}});
    ASSERT_TRUE(WaitUntil([&] { return frontEnds[1]->logged("jonas shares"); }, 60000)) << owner->err();
    ASSERT_TRUE(requester->waitForStderr("download list received", 60000)) << requester->err();
    EXPECT_TRUE(frontEnds[0]->logged("petras logged in"));

    requester->write("search mutagen song\n");
    ASSERT_TRUE(requester->waitForStdout("search: ", 20000)) << requester->err();
    requester->write("results\n");
    const std::string size = std::to_string(content.size());
    ASSERT_TRUE(requester->waitForStdout("1|jonas|Mutagen Artist|Mutagen Song|Mutagen Album|2001|128|" + size + "|"))
        << requester->out();
    requester->write("download 1\n");
    ASSERT_TRUE(WaitUntil([&] { return frontEnds[0]->logged("petras requests " + file + " of jonas"); }, 30000))
        << requester->err();

    // The owner on B finds the request in its upload list and sends the file.
    ASSERT_TRUE(WaitUntil([&] { return requesterBox->exists("Downloaded/" + file); }, 90000))
        << owner->err() << requester->err();
    EXPECT_TRUE(requesterBox->read("Downloaded/" + file) == content);
    ASSERT_TRUE(WaitUntil([&] { return frontEnds[0]->logged("petras fulfilled " + file + " of jonas"); }, 30000));
    EXPECT_EQ(pg.sql("SELECT count(*) FROM requests"), "0");

    owner->write("quit\n");
    requester->write("quit\n");
    EXPECT_EQ(owner->waitForExit(), 0);
    EXPECT_EQ(requester->waitForExit(), 0);
}

}  // namespace
