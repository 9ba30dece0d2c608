// The whole network on one loopback address: this index server, a real FTP
// server, and two console programs in program folders of their own. The
// second finds a file of the first, takes it, and receives it whole; the
// fulfilled request leaves the server.

#include "indexd/store.h"
#include "server_fixture.h"
#include "support/ftp_server.h"
#include "support/program_process.h"
#include "support/wait.h"

namespace {

using EndToEnd = IndexServerTest;

// A program folder with a profile and a music folder.
std::unique_ptr<Sandbox> UserFolder(const std::string& profile) {
    auto box = std::make_unique<Sandbox>();
    box->write("Temp/person.txt", profile);
    box->mkdir("music");
    return box;
}

std::unique_ptr<ProgramProcess> Console(const Sandbox& box, const std::string& address) {
    return std::make_unique<ProgramProcess>(
        ProgramProcess::Built("sondrel"), std::vector<std::string>{"--headless"}, box.folder(),
        std::map<std::string, std::string>{
            {"SONDREL_SERVER_INDEX_URL", "http://" + address + ":8080/pelkor/servlist.txt"},
            {"SONDREL_CHAT_URL", "http://" + address + ":8080/kelmo/index-js.html"},
            {"SONDREL_DRIVES", "C=" + box.path("music")}});
}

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
    ASSERT_TRUE(requester->waitForStderr("Received data from server", 20000)) << requester->err();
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

}  // namespace
