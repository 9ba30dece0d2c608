// The session port as a client meets it: greeting, login, version, FTP
// server list, banner, the limits on users and on silence.

#include <sodium.h>

#include <fstream>
#include <set>

#include "indexd/store/store.h"
#include "protocol/str_args.h"
#include "server_fixture.h"
#include "support/wait.h"

namespace {

using Session = IndexServerTest;

TEST_F(Session, ANewNameRegistersAndAKnownNameNeedsItsPassword) {
    start();
    auto c = session();
    const auto greeting = c->readLine();
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->substr(0, 4), "201 ");
    c->sendLine("230 USERDATA Jonas:jonas@x.lt:slaptas:Kaunas:1");
    EXPECT_EQ(c->readBlock(), "USER OK");
    c->sendLine("250 VERSION");
    EXPECT_EQ(c->readLine(), "203 011");
    c.reset();

    // Wrong password: any other text than "USER OK".
    auto wrong = session();
    const auto refused = wrong->logIn("Jonas", "kitas");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->substr(0, 7), "USER OK");
    EXPECT_EQ(loggedIn("Jonas", "slaptas") != nullptr, true);
    // The empty password is a password like any other.
    loggedIn("Ona", "");
    auto notEmpty = session();
    EXPECT_NE(notEmpty->logIn("Ona", "x").value_or(""), "USER OK");
}

TEST_F(Session, PasswordsAreStoredOnlyAsSaltedSlowHashes) {
    start([](ServerConfig& c) { c.passwordLimits = PasswordWorker::Interactive(); });
    loggedIn("Jonas", "correct horse battery");
    loggedIn("Petras", "correct horse battery");
    server.reset();  // everything written

    std::string bytes;
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream in(database() + suffix, std::ios::binary);
        bytes += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(bytes.find("correct horse battery"), std::string::npos);
    std::string error;
    auto store = Store::Open(database(), error);
    ASSERT_TRUE(store) << error;
    const auto a = store->findUser("Jonas"), b = store->findUser("Petras");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->passwordHash.rfind("$argon2id$", 0), 0u) << a->passwordHash;
    EXPECT_NE(a->passwordHash, b->passwordHash);  // salted
    EXPECT_EQ(crypto_pwhash_str_verify(a->passwordHash.c_str(), "correct horse battery", 21), 0);
}

// The FTP server the client would pick from a server-list block: drop the
// last three characters, split at ":", skip the first field, and pick index
// rand % (n - 1) when there are two or more.
std::set<std::string> Pickable(const std::string& data) {
    const StrArgs fields(data.substr(0, data.size() - 3), ":");
    std::vector<std::string> list;
    for (int i = 1; i < fields.count; ++i) list.push_back(fields.str(i));
    if (list.size() == 1) return {list[0]};
    std::set<std::string> picked;
    for (size_t r = 0; r < 64; ++r) picked.insert(list[r % (list.size() - 1)]);
    return picked;
}

TEST_F(Session, EveryFtpServerGivenCanBePickedByTheClient) {
    for (const std::vector<std::string>& ftp : {std::vector<std::string>{},
                                                {"ftp1.example"},
                                                {"ftp1.example", "ftp2.example"},
                                                {"ftp1.example", "ftp2.example", "ftp3.example"}}) {
        restart([&](ServerConfig& c) { c.ftpServers = ftp; });
        auto c = loggedIn("Jonas");
        const std::string data = ask(*c, "230 SERVERLIST");
        const std::vector<std::string> expected = ftp.empty() ? std::vector<std::string>{address} : ftp;
        EXPECT_EQ(Pickable(data), std::set<std::string>(expected.begin(), expected.end())) << data;
    }
}

TEST_F(Session, TheBannerAndTheProbeCountTheUsersOnline) {
    start([](ServerConfig& c) { c.name = "Kauno serveris"; });
    auto a = loggedIn("Jonas");
    auto b = loggedIn("Petras");
    const std::string banner = ask(*a, "230 HELLO");
    // The client shows the banner less its last two characters.
    EXPECT_EQ(banner.substr(0, banner.size() - 2), "Kauno serveris: prisijungusiu vartotoju 2");
    WireClient probe(address, 1501);
    EXPECT_EQ(probe.readLine(), "2");
    EXPECT_TRUE(probe.waitForClose());
    b.reset();
    EXPECT_TRUE(WaitUntil([&] {
        WireClient p(address, 1501);
        return p.readLine() == "1";
    }));
}

TEST_F(Session, PastTheUserLimitTheServerSaysItIsFull) {
    start([](ServerConfig& c) { c.maxUsers = 2; });
    auto a = loggedIn("Jonas");
    auto b = loggedIn("Petras");
    auto c = session();
    EXPECT_EQ(c->readLine(), "402 Server is full");
    EXPECT_TRUE(c->waitForClose());
    // One goes, one more may come.
    a.reset();
    EXPECT_TRUE(WaitUntil([&] {
        WireClient p(address, 1501);
        return p.readLine() == "1";
    }));
    loggedIn("Ona");
}

// When every password check is taken, a login is put off, not refused: the
// client takes any answer but "USER OK" for a wrong password and gives up on
// the server, where after a 402 it comes back ten seconds later.
TEST_F(Session, ALoginThatCannotBeCheckedNowIsToldToComeBackLater) {
    start([](ServerConfig& c) {
        c.passwordThreads = 1;
        c.passwordQueue = 1;
        c.passwordLimits = {1000, size_t(8) << 20};  // about a second a check
    });
    // Three new users at once, from addresses of their own: one is hashed,
    // one may wait for the thread, the rest are too many. (Whether the second
    // finds the first still waiting or already taken by the thread is the
    // machine's timing: one or two are put off.)
    const std::vector<std::string> names = {"Jonas", "Petras", "Ona"};
    std::vector<std::unique_ptr<WireClient>> clients;
    for (size_t i = 0; i < names.size(); ++i) {
        clients.push_back(std::make_unique<WireClient>(address, 1500, TestLoopbackAddress(int(i) + 1)));
        ASSERT_EQ(clients.back()->readLine().value_or("").substr(0, 4), "201 ");
        clients.back()->sendLine("230 USERDATA " + names[i] + ":" + names[i] + "@example.org:pw:Vilnius:1");
    }
    std::vector<std::string> putOff;
    size_t in = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string answer = clients[i]->readAnswer(30000).value_or("(none)");
        if (answer == "402 Server is busy") {
            EXPECT_TRUE(clients[i]->waitForClose()) << names[i];
            putOff.push_back(names[i]);
        } else {
            EXPECT_EQ(answer, "USER OK") << names[i];
            ++in;
        }
    }
    EXPECT_GE(in, 1u);
    ASSERT_GE(putOff.size(), 1u);
    EXPECT_EQ(in + putOff.size(), names.size());
    // Logged once (a crowd of them is one line and a count).
    EXPECT_TRUE(server->logged(" put off: every password check is taken"));
    // Coming back once the checks are done, each logs in.
    for (const std::string& name : putOff) loggedIn(name);
}

TEST_F(Session, ASessionSilentPastTheIdleLimitTimesOut) {
    start([](ServerConfig& c) { c.idleLimit = std::chrono::seconds(1); });
    auto quiet = loggedIn("Jonas");
    EXPECT_EQ(quiet->readLine(), "401 Request timed out");
    EXPECT_TRUE(quiet->waitForClose());
}

TEST_F(Session, ALoginWithTheSameNameTakesTheSessionOver) {
    start();
    auto first = loggedIn("Jonas");
    auto second = loggedIn("Jonas");
    // The older one is told why, so that its client stops coming back.
    const auto told = first->readLine();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->substr(0, 4), "404 ");
    EXPECT_TRUE(first->waitForClose());
    EXPECT_TRUE(server->logged("logged in elsewhere"));
    EXPECT_EQ(ask(*second, "230 HELLO").find("vartotoju 1\r\n") != std::string::npos, true);
}

TEST_F(Session, ListsAndRequestsNeedALogin) {
    start();
    auto c = session();
    ASSERT_TRUE(c->readLine());
    for (const char* line : {"230 DOWNLOADLIST", "230 UPLOADLIST", "230 REQUEST|INSERT|a|b|c.mp3|1|x|", "250 VERSION",
                             "230 SERVERLIST", "230 HELLO"})
        EXPECT_EQ(ask(*c, line), "NOT LOGGED IN") << line;
    c->sendBlock(PostLine("x", "a", {"A", "S", "", "", "128", "1", "", "f.mp3", "/"}) + "\r\n");
    EXPECT_NE(c->readBlock().value_or("").substr(0, 7), "DATA OK");
}

}  // namespace
