// File requests: the requester's download list, the owner's upload list,
// their fulfilment, and what survives a restart.

#include "indexd/store/store.h"
#include "server_fixture.h"

namespace {

using Requests = IndexServerTest;

std::string Insert(const std::string& requester, const std::string& owner, const std::string& file,
                   const std::string& size = "4000000", const std::string& ftp = "ftp.example") {
    return "230 REQUEST|INSERT|" + requester + "|" + owner + "|" + file + "|" + size + "|" + ftp + "|";
}
std::string Delete(const std::string& requester, const std::string& owner, const std::string& file) {
    return "230 REQUEST|DELETE|" + requester + "|" + owner + "|" + file + "|4000000|ftp.example|";
}

TEST_F(Requests, ARequestReachesBothListsSurvivesARestartAndGoesWithItsDelete) {
    start([](ServerConfig& c) { c.ftpServers = {"ftp.example"}; });
    auto petras = loggedIn("petras");
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*petras, Insert("petras", "ona", "other song.mp3", "123")), "REQUEST OK");
    EXPECT_EQ(ask(*petras, "230 DOWNLOADLIST"),
              "ftp.example:song.mp3:4000000:jonas\r\nftp.example:other song.mp3:123:ona\r\n");
    EXPECT_EQ(ask(*petras, "230 UPLOADLIST"), "");
    petras.reset();

    restart([](ServerConfig& c) { c.ftpServers = {"ftp.example"}; });
    auto jonas = loggedIn("jonas");
    EXPECT_EQ(ask(*jonas, "230 UPLOADLIST"), "ftp.example:song.mp3:4000000:petras\r\n");
    petras = loggedIn("petras");  // the password was kept too
    EXPECT_EQ(ask(*petras, Delete("petras", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*petras, "230 DOWNLOADLIST"), "ftp.example:other song.mp3:123:ona\r\n");
    EXPECT_EQ(ask(*jonas, "230 UPLOADLIST"), "");
}

TEST_F(Requests, TheRequestTravelsThroughTheHostTheSearchResultNamed) {
    start([](ServerConfig& c) { c.ftpServers = {"ftp1.example", "ftp2.example"}; });
    auto jonas = loggedIn("jonas");
    post(*jonas, {PostLine("ftp2.example", "jonas", {"A", "S", "", "", "128", "10", "", "a.mp3", "/m/"})});
    auto petras = loggedIn("petras");
    // petras happened to pick ftp1; the file goes through ftp2, as his result said.
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "a.mp3", "10", "ftp1.example")), "REQUEST OK");
    EXPECT_EQ(ask(*jonas, "230 UPLOADLIST"), "ftp2.example:a.mp3:10:petras\r\n");
    // A host this server does not hand out is never passed on.
    EXPECT_EQ(ask(*petras, Insert("petras", "ona", "b.mp3", "10", "evil.example")), "REQUEST OK");
    EXPECT_EQ(ask(*petras, "230 DOWNLOADLIST"), "ftp2.example:a.mp3:10:jonas\r\nftp1.example:b.mp3:10:ona\r\n");
}

TEST_F(Requests, RequestsAreMadeInOnesOwnNameAndFitTheLists) {
    start();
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
    const std::string file = "x' OR '1'='1.mp3";
    auto bobby = loggedIn(name);
    EXPECT_EQ(ask(*bobby, Insert(name, "jonas\" OR 1=1 --", file)), "REQUEST OK");
    EXPECT_EQ(ask(*bobby, Insert(name, "ona", "plain.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*bobby, "230 DOWNLOADLIST"),
              address + ":" + file + ":4000000:jonas\" OR 1=1 --\r\n" + address + ":plain.mp3:4000000:ona\r\n");
    loggedIn("jonas");
    bobby.reset();
    server.reset();

    std::string error;
    auto store = Store::Open(database(), error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->userCount(), 2u);
    ASSERT_TRUE(store->findUser(name));
    EXPECT_EQ(store->requestsBy(name).size(), 2u);
    EXPECT_EQ(store->requestsFor("jonas").size(), 0u);  // the quoted owner is not jonas
}

}  // namespace

namespace {

TEST_F(Requests, WithAnFtpRootTheLastDeleteNamingAFileRemovesItFromTheFolder) {
    sandbox.mkdir("ftp");
    sandbox.write("ftp/song.mp3", "ID3 the song");
    sandbox.write("ftp/kept.mp3", "ID3 another");
    sandbox.write("outside.mp3", "not the FTP server's");
    start([this](ServerConfig& c) {
        c.ftpServers = {"ftp.example"};
        c.ftpRoot = sandbox.path("ftp");
    });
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
    EXPECT_TRUE(server->logged("removed song.mp3 from the FTP folder"));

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
    auto petras = loggedIn("petras");
    EXPECT_EQ(ask(*petras, Insert("petras", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_EQ(ask(*petras, Delete("petras", "jonas", "song.mp3")), "REQUEST OK");
    EXPECT_TRUE(sandbox.exists("ftp/song.mp3"));
}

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
    EXPECT_EQ(message.rfind("--ftp-root needs a value", 0), 0u);
    for (const char* unknown : {"--no-such", "--ftp-roo", "-x", "extra"}) {
        EXPECT_FALSE(ParseServerArguments({unknown, "x"}, message));
        EXPECT_EQ(message.rfind("sondrel-indexd: unknown option " + std::string(unknown) + "\n", 0), 0u);
    }
    // Every option the usage lists is taken.
    EXPECT_TRUE(ParseServerArguments({"--login-limit", "20", "--per-host", "8", "--memory", "512", "--name", "N",
                                      "--session-port", "1500", "--probe-port", "1501", "--search-port", "1600"},
                                     message))
        << message;
}

}  // namespace
