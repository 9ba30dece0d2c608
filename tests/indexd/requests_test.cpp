// File requests: only for files shared now; the requester's download list,
// the owner's upload list, their fulfilment, their end after a time or with
// an account, what survives a restart, and one owner's file of a name at a
// time in the FTP folder.

#include <sqlite3.h>

#include "indexd/store/store.h"
#include "server_fixture.h"
#include "support/wait.h"

namespace {

class Requests : public IndexServerTest {
protected:
    // `name` logged in and sharing the files (name, size), through `ftp` (empty: the first FTP server).
    std::unique_ptr<WireClient> sharing(const std::string& name,
                                        const std::vector<std::pair<std::string, std::string>>& files,
                                        const std::string& ftp = "") {
        auto c = loggedIn(name);
        std::vector<std::string> lines;
        for (const auto& [file, size] : files)
            lines.push_back(PostLine(ftp, name, {"Artist", "Song", "", "", "128", size, "", file, "/m/"}));
        EXPECT_EQ(post(*c, lines), "DATA OK") << name;
        return c;
    }
    // An operator removing an account with the sqlite3 shell.
    void removeAccount(const std::string& name) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "DELETE FROM users WHERE name = ?1", -1, &s, nullptr), SQLITE_OK);
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
};

std::string Insert(const std::string& requester, const std::string& owner, const std::string& file,
                   const std::string& size = "4000000", const std::string& ftp = "ftp.example") {
    return "230 REQUEST|INSERT|" + requester + "|" + owner + "|" + file + "|" + size + "|" + ftp + "|";
}
std::string Delete(const std::string& requester, const std::string& owner, const std::string& file) {
    return "230 REQUEST|DELETE|" + requester + "|" + owner + "|" + file + "|4000000|ftp.example|";
}

TEST_F(Requests, ARequestReachesBothListsSurvivesARestartAndGoesWithItsDelete) {
    start([](ServerConfig& c) { c.ftpServers = {"ftp.example"}; });
    auto jonas = sharing("jonas", {{"song.mp3", "4000000"}});
    auto ona = sharing("ona", {{"other song.mp3", "123"}});
    auto petras = loggedIn("petras");
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*petras, Insert("petras", "ona", "other song.mp3", "123")), "REQUEST OK");
    EXPECT_EQ(ask(*petras, "230 DOWNLOADLIST"),
              "ftp.example:song.mp3:4000000:jonas\r\nftp.example:other song.mp3:123:ona\r\n");
    EXPECT_EQ(ask(*petras, "230 UPLOADLIST"), "");
    petras.reset();
    jonas.reset();
    ona.reset();

    restart([](ServerConfig& c) { c.ftpServers = {"ftp.example"}; });
    jonas = loggedIn("jonas");
    EXPECT_EQ(ask(*jonas, "230 UPLOADLIST"), "ftp.example:song.mp3:4000000:petras\r\n");
    petras = loggedIn("petras");  // the password was kept too
    EXPECT_EQ(ask(*petras, Delete("petras", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*petras, "230 DOWNLOADLIST"), "ftp.example:other song.mp3:123:ona\r\n");
    EXPECT_EQ(ask(*jonas, "230 UPLOADLIST"), "");
}

TEST_F(Requests, ARequestMustNameAFileItsOwnerSharesNow) {
    start();
    auto jonas = sharing("jonas", {{"song.mp3", "4000000"}});
    sharing("ona", {{"gone.mp3", "10"}}).reset();  // ona logged out: her files are not online
    auto rita = loggedIn("rita");
    auto petras = loggedIn("petras");
    const struct {
        std::string line, answer;
    } cases[] = {
        {Insert("petras", "jonas", "song.mp3"), "REQUEST OK"},
        {Insert("petras", "jonas", "other.mp3"), "REQUEST DENIED no such file online"},
        {Insert("petras", "jonas", "SONG.MP3"), "REQUEST DENIED no such file online"},
        {Insert("petras", "jonas", "song.mp3", "3999999"), "REQUEST DENIED the owner's file has another size"},
        {Insert("petras", "ona", "gone.mp3", "10"), "REQUEST DENIED no such file online"},
        {Insert("petras", "rita", "song.mp3"), "REQUEST DENIED no such file online"},
        {Insert("petras", "nobody", "song.mp3"), "REQUEST DENIED no such file online"},
    };
    EXPECT_TRUE(WaitUntil([&] {
        WireClient probe(address, 1501);
        return probe.readLine() == "3";
    }));
    for (const auto& c : cases) EXPECT_EQ(ask(*petras, c.line), c.answer) << c.line;
    EXPECT_EQ(ask(*petras, "230 DOWNLOADLIST"), address + ":song.mp3:4000000:jonas\r\n");
    EXPECT_TRUE(server->logged("petras's request for other.mp3 of jonas refused: not shared now"));
}

TEST_F(Requests, TheRequestTravelsThroughTheHostTheSearchResultNamed) {
    start([](ServerConfig& c) { c.ftpServers = {"ftp1.example", "ftp2.example"}; });
    auto jonas = sharing("jonas", {{"a.mp3", "10"}}, "ftp2.example");
    // A host this server does not hand out is never passed on.
    auto ona = sharing("ona", {{"b.mp3", "10"}}, "evil.example");
    auto petras = loggedIn("petras");
    // petras happened to pick ftp1; the file goes through ftp2, as his result said.
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "a.mp3", "10", "ftp1.example")), "REQUEST OK");
    EXPECT_EQ(ask(*jonas, "230 UPLOADLIST"), "ftp2.example:a.mp3:10:petras\r\n");
    EXPECT_EQ(ask(*petras, Insert("petras", "ona", "b.mp3", "10", "evil.example")), "REQUEST OK");
    EXPECT_EQ(ask(*petras, "230 DOWNLOADLIST"), "ftp2.example:a.mp3:10:jonas\r\nftp1.example:b.mp3:10:ona\r\n");
}

TEST_F(Requests, RequestsAreMadeInOnesOwnNameAndFitTheLists) {
    start();
    auto jonas = sharing("jonas", {{"song.mp3", "4000000"}, {"s.mp3", "1"}});
    auto mallory = loggedIn("mallory");
    for (const std::string& line : {Insert("petras", "jonas", "song.mp3"), Delete("petras", "jonas", "song.mp3"),
                                    Insert("mallory", "jonas", "a:b.mp3"), Insert("mallory", "jonas", "s.mp3", "big"),
                                    std::string("230 REQUEST|UPDATE|mallory|jonas|s.mp3|1|x|")}) {
        const std::string answer = ask(*mallory, line);
        EXPECT_NE(answer, "REQUEST OK") << line;
        EXPECT_NE(answer, "(none)") << line;  // every request gets its one answer
    }
    EXPECT_EQ(ask(*mallory, "230 DOWNLOADLIST"), "");
}

TEST_F(Requests, QuotesAndSqlInNamesAndFilesAreJustText) {
    start();
    const std::string name = "Robert'); DROP TABLE users;--";
    const std::string owner = "jonas\" OR 1=1 --";
    const std::string file = "x' OR '1'='1.mp3";
    auto quoted = sharing(owner, {{file, "4000000"}});
    auto ona = sharing("ona", {{"plain.mp3", "4000000"}});
    auto jonas = loggedIn("jonas");
    auto bobby = loggedIn(name);
    EXPECT_EQ(ask(*bobby, Insert(name, owner, file)), "REQUEST OK");
    EXPECT_EQ(ask(*bobby, Insert(name, "ona", "plain.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*bobby, "230 DOWNLOADLIST"),
              address + ":" + file + ":4000000:" + owner + "\r\n" + address + ":plain.mp3:4000000:ona\r\n");
    bobby.reset();
    server.reset();

    std::string error;
    auto store = Store::Open(database(), error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->userCount(), 4u);
    ASSERT_TRUE(store->findUser(name));
    EXPECT_EQ(store->requestsBy(name).size(), 2u);
    EXPECT_EQ(store->requestsFor("jonas").size(), 0u);  // the quoted owner is not jonas
}

TEST_F(Requests, WithAnFtpRootTheLastDeleteNamingAFileRemovesItFromTheFolder) {
    sandbox.mkdir("ftp");
    sandbox.write("ftp/song.mp3", "ID3 the song");
    sandbox.write("ftp/kept.mp3", "ID3 another");
    sandbox.write("outside.mp3", "not the FTP server's");
    start([this](ServerConfig& c) {
        c.ftpServers = {"ftp.example"};
        c.ftpRoot = sandbox.path("ftp");
    });
    auto jonas = sharing("jonas", {{"song.mp3", "4000000"}, {"kept.mp3", "4000000"}, {"../outside.mp3", "4000000"}});
    auto petras = loggedIn("petras");
    auto ona = loggedIn("ona");
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*ona, Insert("ona", "jonas", "song.mp3")), "REQUEST OK");

    // Ona still waits for it: the file stays.
    EXPECT_EQ(ask(*petras, Delete("petras", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_TRUE(sandbox.exists("ftp/song.mp3"));
    // A delete that names no open request removes nothing, even of a file nobody asked for.
    EXPECT_EQ(ask(*petras, Delete("petras", "jonas", "kept.mp3")), "REQUEST OK");
    EXPECT_TRUE(sandbox.exists("ftp/kept.mp3"));
    // The last one: gone.
    EXPECT_EQ(ask(*ona, Delete("ona", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_FALSE(sandbox.exists("ftp/song.mp3"));
    EXPECT_TRUE(server->logged("removed song.mp3 of jonas from the FTP folder"));

    // A name that would lead out of the folder is never removed.
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "../outside.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*petras, Delete("petras", "jonas", "../outside.mp3")), "REQUEST OK");
    EXPECT_TRUE(sandbox.exists("outside.mp3"));
    EXPECT_TRUE(sandbox.exists("ftp/kept.mp3"));
}

TEST_F(Requests, WithoutAnFtpRootNothingIsRemoved) {
    sandbox.mkdir("ftp");
    sandbox.write("ftp/song.mp3", "ID3 the song");
    start();
    auto jonas = sharing("jonas", {{"song.mp3", "4000000"}});
    auto petras = loggedIn("petras");
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*petras, Delete("petras", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_TRUE(sandbox.exists("ftp/song.mp3"));
}

// Jonas and Ona share different files named song1.mp3. Petras asks for
// Jonas's, then Rita for Ona's: Ona's waits, named to neither Ona nor Rita,
// until Jonas's is delivered and gone from the folder.
TEST_F(Requests, TwoOwnersFilesOfOneNameNeverTravelAtOnce) {
    sandbox.mkdir("ftp");
    start([this](ServerConfig& c) {
        c.ftpServers = {"ftp.example"};
        c.ftpRoot = sandbox.path("ftp");
    });
    auto jonas = sharing("jonas", {{"song1.mp3", "4000000"}});
    auto ona = sharing("ona", {{"song1.mp3", "5000"}, {"song2.mp3", "7"}});
    auto petras = loggedIn("petras");
    auto rita = loggedIn("rita");
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "song1.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*rita, Insert("rita", "ona", "song1.mp3", "5000")), "REQUEST OK");
    EXPECT_EQ(ask(*rita, Insert("rita", "ona", "song2.mp3", "7")), "REQUEST OK");
    EXPECT_EQ(ask(*jonas, "230 UPLOADLIST"), "ftp.example:song1.mp3:4000000:petras\r\n");
    EXPECT_EQ(ask(*petras, "230 DOWNLOADLIST"), "ftp.example:song1.mp3:4000000:jonas\r\n");
    // Only Ona's other file travels meanwhile.
    EXPECT_EQ(ask(*ona, "230 UPLOADLIST"), "ftp.example:song2.mp3:7:rita\r\n");
    EXPECT_EQ(ask(*rita, "230 DOWNLOADLIST"), "ftp.example:song2.mp3:7:ona\r\n");

    sandbox.write("ftp/song1.mp3", "Jonas's upload");
    // Rita's delete of the waiting request would not touch Jonas's file: she keeps it open here.
    EXPECT_EQ(ask(*petras, Delete("petras", "jonas", "song1.mp3")), "REQUEST OK");
    EXPECT_FALSE(sandbox.exists("ftp/song1.mp3"));
    EXPECT_EQ(ask(*ona, "230 UPLOADLIST"), "ftp.example:song1.mp3:5000:rita\r\nftp.example:song2.mp3:7:rita\r\n");
    EXPECT_EQ(ask(*rita, "230 DOWNLOADLIST"), "ftp.example:song1.mp3:5000:ona\r\nftp.example:song2.mp3:7:ona\r\n");
    // Now Jonas's would wait for Ona's, and a waiting request's delete leaves her file be.
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "song1.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*jonas, "230 UPLOADLIST"), "");
    sandbox.write("ftp/song1.mp3", "Ona's upload");
    EXPECT_EQ(ask(*petras, Delete("petras", "jonas", "song1.mp3")), "REQUEST OK");
    EXPECT_EQ(sandbox.read("ftp/song1.mp3"), "Ona's upload");
}

TEST_F(Requests, OpenRequestsEndAfterTheirLifetime) {
    sandbox.mkdir("ftp");
    start([this](ServerConfig& c) {
        c.ftpServers = {"ftp.example"};
        c.ftpRoot = sandbox.path("ftp");
        c.requestLifetime = std::chrono::seconds(2);
    });
    auto jonas = sharing("jonas", {{"song.mp3", "4000000"}});
    auto petras = loggedIn("petras");
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "song.mp3")), "REQUEST OK");
    sandbox.write("ftp/song.mp3", "uploaded, never fetched");
    EXPECT_EQ(ask(*jonas, "230 UPLOADLIST"), "ftp.example:song.mp3:4000000:petras\r\n");
    EXPECT_TRUE(WaitUntil([&] { return ask(*petras, "230 DOWNLOADLIST").empty(); }, 15000));
    EXPECT_EQ(ask(*jonas, "230 UPLOADLIST"), "");
    EXPECT_TRUE(WaitUntil([&] { return !sandbox.exists("ftp/song.mp3"); }));
    EXPECT_TRUE(server->logged("1 requests ended unfulfilled after 2 s"));
}

TEST_F(Requests, OpenRequestsEndWithTheirRequestersAccount) {
    start([](ServerConfig& c) { c.ftpServers = {"ftp.example"}; });
    auto jonas = sharing("jonas", {{"song.mp3", "4000000"}, {"b.mp3", "4000000"}});
    auto petras = loggedIn("petras");
    auto ona = loggedIn("ona");
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*ona, Insert("ona", "jonas", "b.mp3")), "REQUEST OK");
    petras.reset();
    removeAccount("petras");
    // The next sweep ends petras's request; ona's stays.
    restart([](ServerConfig& c) { c.ftpServers = {"ftp.example"}; });
    jonas = loggedIn("jonas");
    EXPECT_EQ(ask(*jonas, "230 UPLOADLIST"), "ftp.example:b.mp3:4000000:ona\r\n");
    EXPECT_TRUE(server->logged("1 requests ended: their requester's or owner's account is gone"));
}

}  // namespace

namespace {

TEST(ServerOptions, FtpRootHelpAndVersion) {
    std::string message;
    const auto config = ParseServerArguments({"--ftp-root", "/srv/ftp", "--address", "10.0.0.5"}, message);
    ASSERT_TRUE(config) << message;
    EXPECT_EQ(config->ftpRoot, "/srv/ftp");
    EXPECT_FALSE(ParseServerArguments({"--version"}, message));
    EXPECT_EQ(message, ServerVersion());
    EXPECT_FALSE(ParseServerArguments({"--help"}, message));
    EXPECT_EQ(message, ServerUsage());
    EXPECT_FALSE(ParseServerArguments({"--ftp-root"}, message));
    EXPECT_EQ(message.rfind("sondrel-indexd: --ftp-root needs a value", 0), 0u);
    for (const char* unknown : {"--no-such", "--ftp-roo", "-x", "extra", "--bogus"}) {
        EXPECT_FALSE(ParseServerArguments({unknown, "x"}, message));
        EXPECT_EQ(message.rfind("sondrel-indexd: unknown option " + std::string(unknown) + "\n", 0), 0u);
    }
    EXPECT_FALSE(ParseServerArguments({"--db-budget", "lots"}, message));
    EXPECT_EQ(message.rfind("sondrel-indexd: bad value for --db-budget: lots", 0), 0u);
    // Every option the usage lists is taken.
    const auto all = ParseServerArguments({"--login-limit",   "20",
                                           "--per-host",      "8",
                                           "--memory",        "512",
                                           "--name",          "N",
                                           "--session-port",  "1500",
                                           "--probe-port",    "1501",
                                           "--search-port",   "1600",
                                           "--request-days",  "3",
                                           "--db-budget",     "64",
                                           "--registrations", "5",
                                           "--log",           "/var/log/indexd.log"},
                                          message);
    ASSERT_TRUE(all) << message;
    EXPECT_EQ(all->requestLifetime, std::chrono::hours(72));
    EXPECT_EQ(all->databaseBudget, uint64_t(64) << 20);
    EXPECT_EQ(all->registrationsPerHour, 5u);
    EXPECT_EQ(all->logFile, "/var/log/indexd.log");
    EXPECT_EQ(all->passwordThreads, 0);  // one per core
}

}  // namespace
