// Several index servers as one network over a PostgreSQL database of the
// test's own: accounts, who is online, requests and searches across front
// ends, the server index from the leases, and what a database that goes
// away does to logins, requests and sessions.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "running_index_server.h"
#include "support/cuttable_relay.h"
#include "support/loopback.h"
#include "support/postgres_server.h"
#include "support/program_process.h"
#include "support/sandbox.h"
#include "support/wait.h"
#include "wire_client.h"

namespace {

std::string Line(const std::string& user, const std::string& artist, const std::string& song, const std::string& file) {
    return PostLine("ftp.example", user, {artist, song, "", "1999", "128", "4000000", "", file, "/home/" + user + "/"});
}

std::string Query(const std::string& text, const std::string& own, const std::string& count = "50") {
    return "230 SEARCH|" + text + "|NONE|NONE|NONE|NONE|NONE|" + count + "|NONE|" + own + "|";
}

std::string Post(WireClient& c, const std::vector<std::string>& lines) {
    std::string content;
    for (const std::string& line : lines) content += line + "\r\n";
    c.sendBlock(content);
    return c.readBlock().value_or("(none)");
}

std::string Ask(WireClient& c, const std::string& line, int timeoutMs = 10000) {
    c.sendLine(line);
    return c.readAnswer(timeoutMs).value_or("(none)");
}

std::string HttpGet(const std::string& address, const std::string& path) {
    WireClient web(address, 8080);
    web.send("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string all = web.readAll();
    const size_t body = all.find("\r\n\r\n");
    return body == std::string::npos ? all : all.substr(body + 4);
}

class Network : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pg.running()) << pg.error(); }

    // Front end i (from 0) on a loopback address of its own, reaching the
    // database through `conninfo` (empty: directly).
    RunningIndexServer& frontEnd(size_t i, const std::string& conninfo = {}) {
        while (servers.size() <= i) servers.emplace_back();
        if (!servers[i]) {
            const std::string address = TestLoopbackAddress(static_cast<int>(i) + 1);
            servers[i] = std::make_unique<RunningIndexServer>(address, sandbox.path("unused.db"), [&](ServerConfig& c) {
                c.cluster = conninfo.empty() ? pg.conninfo() : conninfo;
                c.ftpServers = {"ftp.example"};
                c.name = "Sondrel " + std::to_string(i + 1);
                c.city = "City" + std::to_string(i + 1);
            });
            EXPECT_TRUE(servers[i]->started()) << servers[i]->error();
        }
        return *servers[i];
    }
    std::string address(size_t i) { return frontEnd(i).config().address; }
    // Front ends 0 .. n-1, each listing all of them in its server index.
    void network(size_t n) {
        for (size_t i = 0; i < n; ++i) frontEnd(i);
        for (size_t i = 0; i < n; ++i) {
            ASSERT_TRUE(
                WaitUntil([&] { return Count(HttpGet(address(i), "/pelkor/servlist.txt"), '\n') == 3 * n; }, 20000))
                << HttpGet(address(i), "/pelkor/servlist.txt");
            // Linked with every other one now: a link that replaced another
            // is logged again, and one may be gone since.
            ASSERT_TRUE(WaitUntil([&] { return LinkedPeers(frontEnd(i).log()) == n - 1; }, 20000));
        }
    }
    std::unique_ptr<WireClient> loggedIn(size_t i, const std::string& name, const std::string& password = "pw") {
        auto c = std::make_unique<WireClient>(address(i), 1500);
        EXPECT_EQ(c->logIn(name, password).value_or("(none)"), "USER OK") << name << " on " << i;
        return c;
    }
    bool logged(size_t i, const std::string& text) { return frontEnd(i).logged(text); }
    // The front ends a log says this one is linked with at its end.
    static size_t LinkedPeers(const std::vector<std::string>& log) {
        static const std::string kLinked = "network: linked with ", kGone = "network: the link with ";
        std::set<std::string> up;
        for (const std::string& line : log) {
            if (size_t at = line.find(kLinked); at != std::string::npos) up.insert(line.substr(at + kLinked.size()));
            if (size_t at = line.find(kGone); at != std::string::npos) {
                const std::string rest = line.substr(at + kGone.size());
                up.erase(rest.substr(0, rest.find(" is gone")));
            }
        }
        return up.size();
    }
    static size_t Count(const std::string& text, char c) {
        return static_cast<size_t>(std::count(text.begin(), text.end(), c));
    }

    PostgresServer pg;
    Sandbox sandbox;
    std::vector<std::unique_ptr<RunningIndexServer>> servers;
};

TEST_F(Network, AnAccountMadeOnOneFrontEndLogsInOnAnotherAndTakesTheSessionOver) {
    network(2);
    auto first = loggedIn(0, "Jonas", "secret");
    // The name is the network's: the wrong password is wrong everywhere, a
    // look-alike is taken everywhere.
    {
        WireClient wrong(address(1), 1500);
        EXPECT_EQ(wrong.logIn("Jonas", "guess").value_or("(none)"), "USER DENIED wrong password");
        WireClient alike(address(1), 1500);
        EXPECT_EQ(alike.logIn(" jonas", "secret").value_or("(none)"), "USER DENIED name taken");
    }
    auto second = loggedIn(1, "Jonas", "secret");
    EXPECT_EQ(first->readLine(10000).value_or("(none)"),
              "404 Prisijungta-kitur (this name logged in from another computer)");
    EXPECT_TRUE(first->waitForClose());
    EXPECT_TRUE(frontEnd(1).logged("Jonas logged in from"));
    // And back: the session on the second front end is taken over in turn.
    auto third = loggedIn(0, "Jonas", "secret");
    EXPECT_EQ(second->readLine(10000).value_or("(none)"),
              "404 Prisijungta-kitur (this name logged in from another computer)");
    EXPECT_EQ(pg.sql("SELECT front_end FROM online WHERE name = 'Jonas'"), address(0));
}

TEST_F(Network, ASearchOnOneFrontEndIsAnsweredByAllInResultOrderAndCount) {
    network(3);
    auto jonas = loggedIn(0, "jonas");
    auto petras = loggedIn(1, "petras");
    auto ona = loggedIn(2, "ona");
    ASSERT_EQ(Post(*jonas, {Line("jonas", "Queen", "Innuendo", "q1.mp3"), Line("jonas", "Antis", "Zuvedra", "a1.mp3")}),
              "DATA OK");
    ASSERT_EQ(Post(*petras, {Line("petras", "queen", "Bicycle", "q2.mp3"), Line("petras", "Foje", "Laikas", "f1.mp3")}),
              "DATA OK");
    ASSERT_EQ(Post(*ona, {Line("ona", "Antis", "Zuvedra", "a2.mp3"), Line("ona", "Bix", "Zodis", "b1.mp3")}),
              "DATA OK");
    ASSERT_EQ(Post(*jonas, {Line("jonas", "Žemė", "Daina", "z1.mp3")}), "DATA OK");
    ASSERT_EQ(Post(*petras, {Line("petras", "Zuikis", "Rytas", "z2.mp3")}), "DATA OK");
    // The order a single server gives: artist, song (as the alphabet has
    // them, letter case ignored: Ž after every Z), owner, file.
    const std::string all =
        "ftp.example|jonas|Antis|Zuvedra|NULL|1999|128|4000000|NULL|a1.mp3|\r\n"
        "ftp.example|ona|Antis|Zuvedra|NULL|1999|128|4000000|NULL|a2.mp3|\r\n"
        "ftp.example|ona|Bix|Zodis|NULL|1999|128|4000000|NULL|b1.mp3|\r\n"
        "ftp.example|petras|Foje|Laikas|NULL|1999|128|4000000|NULL|f1.mp3|\r\n"
        "ftp.example|petras|queen|Bicycle|NULL|1999|128|4000000|NULL|q2.mp3|\r\n"
        "ftp.example|jonas|Queen|Innuendo|NULL|1999|128|4000000|NULL|q1.mp3|\r\n"
        "ftp.example|petras|Zuikis|Rytas|NULL|1999|128|4000000|NULL|z2.mp3|\r\n"
        "ftp.example|jonas|Žemė|Daina|NULL|1999|128|4000000|NULL|z1.mp3|\r\n";
    for (size_t i = 0; i < 3; ++i) {
        WireClient s(address(i), 1600);
        EXPECT_EQ(Ask(s, Query("NONE", "nobody")), all) << "asked on " << i;
        // count is the whole answer's, and the asker's own files are not listed.
        EXPECT_EQ(Ask(s, Query("NONE", "nobody", "3")),
                  all.substr(0, all.find("f1.mp3")).substr(0, all.find("b1.mp3|\r\n") + 9))
            << "asked on " << i;
        EXPECT_EQ(Ask(s, Query("queen", "jonas")),
                  "ftp.example|petras|queen|Bicycle|NULL|1999|128|4000000|NULL|q2.mp3|\r\n");
    }
}

TEST_F(Network, ARequestMadeOnOneFrontEndIsInTheOwnersUploadListOnAnother) {
    network(2);
    auto owner = loggedIn(0, "jonas");
    ASSERT_EQ(Post(*owner, {Line("jonas", "Queen", "Innuendo", "q1.mp3")}), "DATA OK");
    auto requester = loggedIn(1, "petras");
    EXPECT_EQ(Ask(*requester, "230 REQUEST|INSERT|petras|jonas|q1.mp3|4000000|ftp.example|"), "REQUEST OK");
    EXPECT_EQ(Ask(*owner, "230 UPLOADLIST"), "ftp.example:q1.mp3:4000000:petras\r\n");
    EXPECT_EQ(Ask(*requester, "230 DOWNLOADLIST"), "ftp.example:q1.mp3:4000000:jonas\r\n");
    EXPECT_EQ(Ask(*requester, "230 REQUEST|DELETE|petras|jonas|q1.mp3|4000000|ftp.example|"), "REQUEST OK");
    EXPECT_EQ(Ask(*owner, "230 UPLOADLIST"), "");
}

TEST_F(Network, TheServerIndexListsTheLiveFrontEndsAndTheChatIsOne) {
    network(2);
    const std::string index = HttpGet(address(1), "/pelkor/servlist.txt");
    EXPECT_EQ(index, "Sondrel 1\nCity1\n" + address(0) + "\nSondrel 2\nCity2\n" + address(1) + "\n" == index
                         ? index
                         : "Sondrel 2\nCity2\n" + address(1) + "\nSondrel 1\nCity1\n" + address(0) + "\n");
    {
        WireClient web(address(0), 8080);
        const std::string body = "nick=Jonas&text=labas";
        web.send("POST /kelmo/send HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                 body);
        EXPECT_NE(web.readAll().find("200 OK"), std::string::npos);
    }
    EXPECT_TRUE(WaitUntil(
        [&] { return HttpGet(address(1), "/kelmo/messages?after=0").find("labas") != std::string::npos; }, 10000));
    // A front end that stops is gone from the other's index.
    servers[0]->stop();
    EXPECT_TRUE(WaitUntil(
        [&] { return HttpGet(address(1), "/pelkor/servlist.txt") == "Sondrel 2\nCity2\n" + address(1) + "\n"; },
        10000));
}

TEST_F(Network, WhileTheDatabaseIsAwayLoginsAndRequestsArePutOffAndSessionsGoOn) {
    network(2);
    auto jonas = loggedIn(0, "jonas");
    ASSERT_EQ(Post(*jonas, {Line("jonas", "Queen", "Innuendo", "q1.mp3")}), "DATA OK");
    auto petras = loggedIn(1, "petras");
    EXPECT_EQ(Ask(*petras, "230 REQUEST|INSERT|petras|jonas|q1.mp3|4000000|ftp.example|"), "REQUEST OK");
    EXPECT_EQ(Ask(*jonas, "230 UPLOADLIST"), "ftp.example:q1.mp3:4000000:petras\r\n");
    ASSERT_TRUE(pg.stop("immediate")) << pg.error();
    const auto stopped = std::chrono::steady_clock::now();
    // The lists are answered as they were last (an upload under way goes on).
    EXPECT_EQ(Ask(*jonas, "230 UPLOADLIST"), "ftp.example:q1.mp3:4000000:petras\r\n");
    // Searches and open sessions go on.
    WireClient s(address(1), 1600);
    EXPECT_EQ(Ask(s, Query("queen", "petras")),
              "ftp.example|jonas|Queen|Innuendo|NULL|1999|128|4000000|NULL|q1.mp3|\r\n");
    EXPECT_NE(Ask(*jonas, "230 HELLO").find("prisijungusiu vartotoju"), std::string::npos);
    {
        WireClient late(address(0), 1500);
        ASSERT_EQ(late.readLine().value_or("").substr(0, 4), "201 ");
        EXPECT_EQ(Ask(late, "230 USERDATA ona:ona@example.org:pw:Vilnius:1"), "402 Server is busy");
        EXPECT_TRUE(late.waitForClose());
    }
    EXPECT_EQ(Ask(*petras, "230 REQUEST|INSERT|petras|jonas|other.mp3|4000000|ftp.example|"), "402 Server is busy");
    // Away for longer than a lease: each front end has seen the other's end,
    // and searches still go to it (its link is there), sessions stay.
    ASSERT_TRUE(WaitUntil(
        [&] { return HttpGet(address(1), "/pelkor/servlist.txt") == "Sondrel 2\nCity2\n" + address(1) + "\n"; },
        20000));
    EXPECT_TRUE(logged(0, "the database is away") && logged(1, "the database is away"));
    EXPECT_EQ(Ask(s, Query("queen", "petras")),
              "ftp.example|jonas|Queen|Innuendo|NULL|1999|128|4000000|NULL|q1.mp3|\r\n");
    EXPECT_NE(Ask(*jonas, "230 HELLO").find("prisijungusiu vartotoju"), std::string::npos);
    // Twenty seconds away in all, and nobody is cut off meanwhile: the
    // session answers its keep-alives and lists, the searches go on (the
    // requester's session ended with its request's 402, as the client's does).
    while (std::chrono::steady_clock::now() - stopped < std::chrono::seconds(20)) {
        ASSERT_NE(Ask(*jonas, "230 HELLO").find("prisijungusiu vartotoju"), std::string::npos);
        ASSERT_EQ(Ask(*jonas, "230 UPLOADLIST"), "ftp.example:q1.mp3:4000000:petras\r\n");
        ASSERT_EQ(Ask(s, Query("queen", "petras")),
                  "ftp.example|jonas|Queen|Innuendo|NULL|1999|128|4000000|NULL|q1.mp3|\r\n");
        ASSERT_FALSE(jonas->waitForClose(250));
    }
    ASSERT_TRUE(pg.start()) << pg.error();
    // Back: nothing committed is lost, and logins are taken again.
    EXPECT_TRUE(WaitUntil(
        [&] {
            WireClient again(address(0), 1500);
            return again.logIn("ona", "pw").value_or("") == "USER OK";
        },
        30000));
    EXPECT_EQ(Ask(*jonas, "230 UPLOADLIST"), "ftp.example:q1.mp3:4000000:petras\r\n");
    EXPECT_EQ(pg.sql("SELECT count(*) FROM users"), "3");
    // The names online are held again where they are.
    EXPECT_TRUE(
        WaitUntil([&] { return pg.sql("SELECT front_end FROM online WHERE name = 'jonas'") == address(0); }, 20000));
}

TEST_F(Network, AFrontEndKilledIsGoneFromAnswersAndItsUsersGetInElsewhere) {
    network(1);
    // The second front end is a program of its own, to be killed.
    const std::string killed = TestLoopbackAddress(2);
    ProgramProcess other(ProgramProcess::Built("indexd/sondrel-indexd"),
                         {"--address", killed, "--cluster", pg.conninfo(), "--ftp", "ftp.example", "--password-hash",
                          "minimal", "--name", "Sondrel 2", "--city", "City2"},
                         sandbox.folder());
    ASSERT_TRUE(other.waitForStderr("listening on", 20000)) << other.err();
    ASSERT_TRUE(WaitUntil([&] { return HttpGet(address(0), "/pelkor/servlist.txt").find(killed) != std::string::npos; },
                          20000));
    ASSERT_TRUE(WaitUntil([&] { return logged(0, "network: linked with " + killed); }, 20000));
    auto ona = std::make_unique<WireClient>(killed, 1500);
    ASSERT_EQ(ona->logIn("ona", "pw").value_or("(none)"), "USER OK");
    ASSERT_EQ(Post(*ona, {Line("ona", "Antis", "Zuvedra", "a2.mp3")}), "DATA OK");
    WireClient s(address(0), 1600);
    ASSERT_EQ(Ask(s, Query("zuvedra", "nobody")),
              "ftp.example|ona|Antis|Zuvedra|NULL|1999|128|4000000|NULL|a2.mp3|\r\n");

    other.signal(SIGKILL);
    const auto killedAt = std::chrono::steady_clock::now();
    // Its link breaks, so the very next answers leave it out ...
    EXPECT_TRUE(WaitUntil([&] { return Ask(s, Query("zuvedra", "nobody")).empty(); }, 6000));
    // ... and its lease ends within 6 s.
    EXPECT_TRUE(WaitUntil([&] { return HttpGet(address(0), "/pelkor/servlist.txt").find(killed) == std::string::npos; },
                          10000));
    EXPECT_LT(std::chrono::steady_clock::now() - killedAt, std::chrono::seconds(9));
    // Its user logs in on the front end that is left, though its row still names the dead one.
    auto again = loggedIn(0, "ona");
    EXPECT_TRUE(logged(0, "ona logged in from"));
}

TEST_F(Network, AFrontEndCutOffFromTheDatabaseNeverLeavesANameOnlineTwiceOnceBack) {
    const std::string relayAddress = TestLoopbackAddress(9);
    CuttableRelay relay(relayAddress, 5432, pg.socketFolder() + "/.s.PGSQL." + std::to_string(pg.port()));
    ASSERT_TRUE(relay.listening());
    frontEnd(0, "host=" + relayAddress + " port=5432 dbname=postgres user=postgres");
    network(2);
    auto jonas = loggedIn(0, "jonas");
    ASSERT_EQ(Post(*jonas, {Line("jonas", "Queen", "Innuendo", "q1.mp3")}), "DATA OK");
    auto ona = loggedIn(0, "ona");
    auto vytas = loggedIn(0, "vytas");

    relay.cut();
    // Cut off: its logins and requests are put off ...
    ASSERT_TRUE(WaitUntil(
        [&] {
            WireClient late(address(0), 1500);
            return late.readLine().value_or("").rfind("201 ", 0) == 0 &&
                   Ask(late, "230 USERDATA petras:petras@example.org:pw:Vilnius:1") == "402 Server is busy";
        },
        20000));
    EXPECT_EQ(Ask(*vytas, "230 REQUEST|INSERT|vytas|jonas|q1.mp3|4000000|ftp.example|"), "402 Server is busy");
    // ... its sessions and searches go on, also those asked elsewhere.
    EXPECT_NE(Ask(*ona, "230 HELLO").find("prisijungusiu vartotoju"), std::string::npos);
    {
        WireClient s(address(1), 1600);
        EXPECT_EQ(Ask(s, Query("queen", "nobody")),
                  "ftp.example|jonas|Queen|Innuendo|NULL|1999|128|4000000|NULL|q1.mp3|\r\n");
    }
    // The name logs in on the other front end; the word cannot reach the one cut off.
    auto elsewhere = loggedIn(1, "jonas");
    EXPECT_FALSE(jonas->waitForClose(500));

    relay.restore();
    // Back: it finds the name held elsewhere and ends its own session of it.
    EXPECT_EQ(jonas->readLine(30000).value_or("(none)"),
              "404 Prisijungta-kitur (this name logged in from another computer)");
    EXPECT_TRUE(jonas->waitForClose());
    EXPECT_NE(Ask(*elsewhere, "230 HELLO").find("prisijungusiu vartotoju"), std::string::npos);
    EXPECT_NE(Ask(*ona, "230 HELLO").find("prisijungusiu vartotoju"), std::string::npos);
    EXPECT_EQ(pg.sql("SELECT front_end FROM online WHERE name = 'jonas'"), address(1));
    EXPECT_TRUE(
        WaitUntil([&] { return pg.sql("SELECT front_end FROM online WHERE name = 'ona'") == address(0); }, 20000));
}

TEST_F(Network, TheServerMakesAndUpgradesItsTablesAndRefusesADatabaseItCannotServe) {
    frontEnd(0);
    const std::string newest = pg.sql("SELECT version FROM sondrel_schema");
    EXPECT_GE(std::atoi(newest.c_str()), 2) << newest;
    servers[0].reset();
    // A database of the first version (before the failed checks' table) is brought up to date.
    // Every table of the later steps goes.
    const std::string later = pg.sql(
        "SELECT string_agg(tablename, ',') FROM pg_tables WHERE schemaname = 'public' AND tablename NOT IN "
        "('users', 'requests', 'online', 'front_ends', 'chat', 'sondrel_schema')");
    ASSERT_NE(later.find("login_failures"), std::string::npos) << later;
    pg.sql("DROP TABLE " + later);
    pg.sql("UPDATE sondrel_schema SET version = 1");
    frontEnd(0);
    EXPECT_EQ(pg.sql("SELECT version FROM sondrel_schema"), newest);
    EXPECT_EQ(pg.sql("SELECT count(*) FROM login_failures"), "0");
    EXPECT_EQ(pg.sql("SELECT count(*) FROM login_addresses"), "0");
    servers[0].reset();
    // One set up by a newer server, and one that would change the clients' bytes, are not used.
    pg.sql("UPDATE sondrel_schema SET version = 99");
    {
        RunningIndexServer newer(TestLoopbackAddress(2), sandbox.path("unused.db"),
                                 [&](ServerConfig& c) { c.cluster = pg.conninfo(); });
        EXPECT_FALSE(newer.started());
        EXPECT_NE(newer.error().find("set up by a newer server"), std::string::npos) << newer.error();
    }
    pg.sql("CREATE DATABASE utf ENCODING 'UTF8' LOCALE 'C' TEMPLATE template0");
    {
        RunningIndexServer utf(TestLoopbackAddress(2), sandbox.path("unused.db"), [&](ServerConfig& c) {
            c.cluster =
                "host=" + pg.socketFolder() + " port=" + std::to_string(pg.port()) + " dbname=utf user=postgres";
        });
        EXPECT_FALSE(utf.started());
        EXPECT_NE(utf.error().find("it must be SQL_ASCII"), std::string::npos) << utf.error();
    }
}

TEST_F(Network, PasswordGuessesSpreadOverFrontEndsAreSlowedAsOnOne) {
    network(2);
    { auto owner = loggedIn(0, "jonas", "secret"); }
    // Eight wrong guesses, every one from an address of its own, turn about
    // on the two front ends: each front end saw four itself.
    for (int i = 0; i < 8; ++i) {
        WireClient guess(address(i % 2), 1500, TestLoopbackAddress(20 + i));
        EXPECT_EQ(guess.logIn("jonas", "guess" + std::to_string(i)).value_or("(none)"), "USER DENIED wrong password")
            << i;
    }
    // Each front end writes its failures to the database off its loop: the
    // other one counts the last only once it is there.
    const std::string failures = "SELECT failures FROM login_failures WHERE account = 'JONAS'";
    ASSERT_TRUE(WaitUntil([&] { return pg.sql(failures) == "8"; }, 10000)) << pg.sql(failures);
    // The next guess is not checked, on either front end.
    for (size_t i = 0; i < 2; ++i) {
        WireClient guess(address(i), 1500, TestLoopbackAddress(30 + static_cast<int>(i)));
        ASSERT_EQ(guess.readLine().value_or("").substr(0, 4), "201 ");
        const std::string answer = Ask(guess, "230 USERDATA jonas:j@example.org:secret:Vilnius:1");
        EXPECT_TRUE(answer == "USER DENIED too many failed logins, try again later" || answer == "402 Server is busy")
            << answer;
        EXPECT_TRUE(logged(i, "too many failed logins"));
    }
    EXPECT_EQ(pg.sql(failures), "8");
}

// A front end that answers nonsense or nothing on its link: a line in the
// log, the link cut or the front end left out, and the answer still comes.
TEST_F(Network, ALinkThatAnswersNonsenseOrLateIsCutOrLeftOutAndTheSearchIsAnswered) {
    network(1);
    auto jonas = loggedIn(0, "jonas");
    ASSERT_EQ(Post(*jonas, {Line("jonas", "Queen", "Innuendo", "q1.mp3")}), "DATA OK");
    const std::string queen = "ftp.example|jonas|Queen|Innuendo|NULL|1999|128|4000000|NULL|q1.mp3|\r\n";
    // A stranger that is no live front end is not let in.
    {
        WireClient stranger(address(0), 1502);
        stranger.sendLine("LINK 127.0.0.77");
        EXPECT_TRUE(stranger.waitForClose());
        EXPECT_TRUE(
            WaitUntil([&] { return logged(0, "127.0.0.77 is no live front end at this address; cutting it"); }, 5000));
    }
    // A front end of the lease table, played by the test, whose name sorts
    // after the real one's, so the real one links to ... it must come to us: it dials.
    const std::string fake = TestLoopbackAddress(7);
    pg.sql("INSERT INTO front_ends VALUES ('" + fake + "', 'Fake', 'Nowhere', '" + fake + "', '" + fake +
           ":1502', 0, now() + interval '1 hour')");
    ASSERT_TRUE(WaitUntil([&] { return logged(0, "front end " + fake + " (Fake, Nowhere) is live"); }, 10000));
    for (const std::string& reply : {std::string("late"), std::string("A 1 2\nnot a result line")}) {
        WireClient link(address(0), 1502, fake);
        link.sendLine("LINK " + fake);
        ASSERT_EQ(link.readLine().value_or("(none)"), "LINK " + address(0));
        ASSERT_TRUE(WaitUntil([&] { return logged(0, "network: linked with " + fake); }, 5000));
        WireClient s(address(0), 1600);
        s.sendLine(Query("queen", "nobody"));
        const std::optional<std::string> question = link.readLine();
        // "Q n asker line": the asking client's address goes with its line.
        ASSERT_TRUE(question && question->rfind("Q ", 0) == 0) << question.value_or("(none)");
        EXPECT_NE(question->find(" 127.0.0.1 " + Query("queen", "nobody")), std::string::npos) << *question;
        if (reply != "late") link.send(reply + "\n");
        EXPECT_EQ(s.readAnswer(5000).value_or("(none)"), queen);
        if (reply == "late") {
            EXPECT_TRUE(
                logged(0, "network: " + fake + " did not answer a search within 300 ms; left out of that answer"));
        } else {
            EXPECT_TRUE(link.waitForClose());
            EXPECT_TRUE(logged(0, "(" + fake + "): an unreadable result line; cutting it"));
        }
    }
}

}  // namespace
