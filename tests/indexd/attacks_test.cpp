// One client playing an attacker from an address of its own, while a real
// user from another address logs in, shares and searches: the real user is
// served, the attacker gets its refusals, and the server keeps running.

#include <chrono>

#include "indexd/store/store.h"
#include "server_fixture.h"
#include "support/wait.h"

namespace {

// Each answer a real user waits for comes within this (generous: the
// sanitizer build is slow; bench/indexd_attack_bench measures the real figures).
constexpr int kAnswerMs = 5000;

std::string Query(const std::string& text, const std::string& own, const std::string& count = "50") {
    return "230 SEARCH|" + text + "|NONE|NONE|NONE|NONE|NONE|" + count + "|NONE|" + own + "|";
}

std::string Song(const std::string& user, const std::string& artist, const std::string& song, const std::string& file) {
    return PostLine("", user, {artist, song, "", "1999", "128", "4000000", "", file, "/home/" + user + "/"});
}

class Attacks : public IndexServerTest {
protected:
    std::string attacker(int n = 0) const { return TestLoopbackAddress(100 + n); }
    std::string friendly() const { return TestLoopbackAddress(1); }

    std::unique_ptr<WireClient> from(const std::string& source, int port) {
        return std::make_unique<WireClient>(address, port, source);
    }
    std::unique_ptr<WireClient> loggedInFrom(const std::string& source, const std::string& name,
                                             const std::string& password = "pw") {
        auto c = from(source, 1500);
        EXPECT_EQ(c->logIn(name, password).value_or("(none)"), "USER OK") << name << " from " << source;
        return c;
    }

    // Ona shares a song from a third address; the real user logs in from
    // its own address, shares a song and finds Ona's, each answer within the
    // bound.
    void expectServed(const std::string& name = "jonas") {
        SCOPED_TRACE("the real user " + name);
        auto ona = loggedInFrom(TestLoopbackAddress(2), "ona");
        ASSERT_EQ(post(*ona, {Song("ona", "Queen", "Innuendo", "innuendo.mp3")}), "DATA OK");
        auto s = from(friendly(), 1500);
        auto q = from(friendly(), 1600);
        const auto greeting = s->readLine(kAnswerMs);
        ASSERT_TRUE(greeting);
        ASSERT_EQ(greeting->substr(0, 4), "201 ");
        s->sendLine("230 USERDATA " + name + ":" + name + "@example.org:pw:Vilnius:1");
        ASSERT_EQ(s->readBlock(kAnswerMs), "USER OK");
        s->sendBlock(Song(name, "Antis", "Zuvedra", "zuvedra.mp3") + "\r\n");
        EXPECT_EQ(s->readBlock(kAnswerMs), "DATA OK");
        q->sendLine(Query("innuendo", name));
        const auto found = q->readBlock(kAnswerMs);
        ASSERT_TRUE(found);
        EXPECT_NE(found->find("|ona|Queen|Innuendo|"), std::string::npos) << *found;
    }
};

TEST_F(Attacks, ASearchOfOneWordRepeatedThousandsOfTimesAnswersAtOnce) {
    start();
    auto mallory = loggedInFrom(attacker(), "mallory");
    for (int batch = 0; batch < 20; ++batch) {
        std::vector<std::string> lines;
        for (int i = 0; i < 50; ++i) {
            const std::string n = std::to_string(batch * 50 + i);
            lines.push_back(Song("mallory", "AZAZ " + n, "AZ song " + n, "az" + n + ".mp3"));
        }
        ASSERT_EQ(post(*mallory, lines), "DATA OK");
    }
    std::string words;
    while (words.size() < 8000) words += "AZ ";
    auto s = from(attacker(), 1600);
    for (int i = 0; i < 20; ++i) s->sendLine(Query(words, "x", "200"));
    expectServed();
    for (int i = 0; i < 20; ++i) {
        const auto answer = s->readBlock(kAnswerMs);
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(std::count(answer->begin(), answer->end(), '\n'), 200) << i;
    }
}

TEST_F(Attacks, BlocksBeforeALoginAreReadAndThrownAway) {
    start([](ServerConfig& c) { c.connectionsPerHost = 8; });
    std::vector<std::unique_ptr<WireClient>> bad;
    for (int i = 0; i < 8; ++i) {
        bad.push_back(from(attacker(), 1500));
        ASSERT_TRUE(bad.back()->readLine()) << i;
        bad.back()->send("212 1000000:1000000:2000000\n");
    }
    // Past the limit for one address, a connection is told the server is full.
    auto extra = from(attacker(), 1500);
    EXPECT_EQ(extra->readLine(kAnswerMs), "402 Server is full");
    const std::string text(61, '!');
    std::string chunk;
    while (chunk.size() < 256 * 1024) chunk += text + "\r\n";
    for (auto& c : bad) c->send(chunk);
    expectServed();
    for (auto& c : bad) {
        c->send("213 Data End\n");
        EXPECT_EQ(c->readBlock(kAnswerMs), "DATA ERROR not logged in");
    }
}

TEST_F(Attacks, OverTheBufferBudgetTheLargestHolderIsDropped) {
    // 16 MiB in all: a quarter for buffers.
    start([](ServerConfig& c) { c.memoryMiB = 16; });
    std::vector<std::unique_ptr<WireClient>> bad;
    const std::string line = std::string(61, '!') + "\r\n";
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += line;
    // Three hold 0.75 MiB each, the last one 1.9 MiB: together past the 4 MiB.
    for (int i = 0; i < 4; ++i) {
        const int chunks = i < 3 ? 12 : 30;
        bad.push_back(loggedInFrom(attacker(), "mallory" + std::to_string(i)));
        // The first announces just what it sends.
        bad.back()->send(i == 0 ? "212 1000:1000:" + std::to_string(chunks * chunk.size()) + "\n"
                                : "212 1000000:1000000:2000000\n");
        for (int k = 0; k < chunks; ++k) bad.back()->send(chunk);
    }
    EXPECT_TRUE(bad.back()->waitForClose(kAnswerMs));
    EXPECT_TRUE(WaitUntil([&] { return server->logged("over the budget"); }));
    expectServed();
    // The others are still in step.
    bad.front()->send("213 Data End\n");
    EXPECT_EQ(bad.front()->readBlock(kAnswerMs).value_or("(none)").substr(0, 10), "DATA ERROR");
}

TEST_F(Attacks, ConnectionsFromOneAddressAreLimitedAndMustSendWholeLines) {
    start([](ServerConfig& c) {
        c.connectionsPerHost = 4;
        c.loginLimit = std::chrono::seconds(1);
        c.idleLimit = std::chrono::seconds(2);
    });
    std::vector<std::unique_ptr<WireClient>> trickling;
    for (int i = 0; i < 3; ++i) {
        trickling.push_back(from(attacker(), 1500));
        ASSERT_EQ(trickling.back()->readLine()->substr(0, 4), "201 ");
    }
    // A logged-in one that then only trickles too.
    trickling.push_back(loggedInFrom(attacker(), "mallory"));
    auto fifth = from(attacker(), 1500);
    EXPECT_EQ(fifth->readLine(kAnswerMs), "402 Server is full");
    // One byte every 100 ms, never a line end: the byte keeps none of them.
    std::vector<std::optional<std::string>> answers(trickling.size());
    EXPECT_TRUE(WaitUntil([&] {
        bool all = true;
        for (size_t i = 0; i < trickling.size(); ++i) {
            if (answers[i]) continue;
            trickling[i]->send("x");
            answers[i] = trickling[i]->readLine(25);
            all = all && answers[i].has_value();
        }
        return all;
    }));
    for (const auto& a : answers) EXPECT_EQ(a.value_or("(none)"), "401 Request timed out");
    expectServed();
}

TEST_F(Attacks, SearchConnectionsBeyondTheSessionsOfTheirAddressTimeOut) {
    start([](ServerConfig& c) { c.idleLimit = std::chrono::seconds(1); });
    auto session = loggedInFrom(attacker(), "mallory");
    session->sendLine("230 HELLO");  // keeps it from idling out while the search connections wait
    auto own = from(attacker(), 1600);
    ASSERT_TRUE(own->connected());
    // Its one search connection is quiet between searches, as a client's
    // is, and stays.
    own->sendLine(Query("innuendo", "mallory"));
    ASSERT_TRUE(own->readBlock(kAnswerMs));
    RunEventsFor(1500);
    std::vector<std::unique_ptr<WireClient>> more;
    for (int i = 0; i < 3; ++i) more.push_back(from(attacker(), 1600));
    for (auto& c : more) EXPECT_EQ(c->readLine(kAnswerMs).value_or("(none)"), "401 Request timed out");
    expectServed();
}

// Four free accounts each ask Jonas for all his files and more; a friend
// asking for one of them afterwards is taken all the same, and comes early
// in Jonas's upload list, which is cut to what an answer holds.
TEST_F(Attacks, OneRequestersRequestsNeverUseUpAnothersRoom) {
    start();
    const std::string pad(230, 'n');
    auto fileOf = [&](int i) { return pad + std::to_string(i) + ".mp3"; };
    auto victim = loggedInFrom(friendly(), "jonas");
    std::vector<std::string> shared;
    for (int i = 0; i < 600; ++i)
        shared.push_back(PostLine("", "jonas", {"A", "S", "", "", "128", "1000", "", fileOf(i), "/m/"}));
    ASSERT_EQ(post(*victim, shared), "DATA OK");
    std::vector<std::unique_ptr<WireClient>> mallories;
    for (int m = 0; m < 4; ++m) {
        const std::string name = "mallory" + std::to_string(m);
        mallories.push_back(loggedInFrom(attacker(), name));
        std::string lines;
        for (int i = 0; i <= 500; ++i) lines += "230 REQUEST|INSERT|" + name + "|jonas|" + fileOf(i) + "|1000|x|\n";
        lines += "230 REQUEST|INSERT|" + name + "|jonas|made-up.mp3|1000|x|\n";
        mallories.back()->send(lines);
        std::vector<std::string> answers;
        for (int i = 0; i <= 501; ++i) answers.push_back(mallories.back()->readBlock(kAnswerMs).value_or("(none)"));
        // 500 from one requester to one owner, no more; no made-up names.
        EXPECT_EQ(std::count(answers.begin(), answers.end(), "REQUEST OK"), 500) << name;
        EXPECT_EQ(answers[500], "REQUEST DENIED too many open requests to this owner") << name;
        EXPECT_EQ(answers[501], "REQUEST DENIED no such file online") << name;
    }
    auto petras = loggedInFrom(TestLoopbackAddress(5), "petras");
    EXPECT_EQ(ask(*petras, "230 REQUEST|INSERT|petras|jonas|" + fileOf(599) + "|1000|x|"), "REQUEST OK");
    EXPECT_EQ(ask(*mallories[0], "230 REQUEST|INSERT|mallory0|ona|" + std::string(300, 'x') + ".mp3|1|x|"),
              "REQUEST DENIED file name too long");
    // The requesters take turns in the owner's list: petras's request is
    // the fifth line, and the list is cut to what an answer may hold.
    const std::string list = ask(*victim, "230 UPLOADLIST");
    EXPECT_LE(list.size(), 512u * 1024);
    EXPECT_GT(list.size(), 400u * 1024);
    std::vector<std::string> lines;
    for (size_t at = 0; lines.size() < 6 && at < list.size();) {
        const size_t end = list.find("\r\n", at);
        lines.push_back(list.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], address + ":" + fileOf(0) + ":1000:mallory0");
    EXPECT_EQ(lines[3], address + ":" + fileOf(0) + ":1000:mallory3");
    EXPECT_EQ(lines[4], address + ":" + fileOf(599) + ":1000:petras");
    EXPECT_EQ(lines[5], address + ":" + fileOf(1) + ":1000:mallory0");
    EXPECT_TRUE(server->logged("upload list of jonas cut"));
    EXPECT_EQ(ask(*victim, "230 HELLO").substr(0, 7), "Sondrel");
}

// Wrong passwords for Jonas from five addresses, each connection guessing
// again after every answer and coming back after every 402, as a client
// does. Jonas's own node, from the address it logged in from before the
// server restarted, gets in; from an address new to the name he may be put
// off (402, his client comes back), but is never told his password is wrong.
TEST_F(Attacks, GuessingPasswordsPutsLoginsOffWithoutLockingTheUserOut) {
    start();
    loggedInFrom(friendly(), "jonas", "right").reset();
    restart();  // the addresses a name logged in from are kept with it

    struct Guesser {
        std::string source;
        std::unique_ptr<WireClient> c;
    };
    std::vector<Guesser> guessers;
    for (int i = 0; i < 5; ++i) guessers.push_back({attacker(i), nullptr});
    int wrong = 0, putOff = 0, n = 0;
    std::vector<std::string> others;
    auto guessOn = [&](Guesser& g) {
        if (!g.c || g.c->closedByServer()) {
            g.c = from(g.source, 1500);
            if (!g.c->readLine(kAnswerMs)) return;
        }
        g.c->sendLine("230 USERDATA jonas:x@y:guess" + std::to_string(n++) + ":Vilnius:1");
    };
    for (Guesser& g : guessers) guessOn(g);
    bool jonasIn = false;
    std::string newAddressAnswer;
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (Guesser& g : guessers) {
                const auto answer = g.c ? g.c->readAnswer(20) : std::nullopt;
                if (!answer) {
                    if (!g.c || g.c->closedByServer()) guessOn(g);
                    continue;
                }
                if (*answer == "USER DENIED wrong password")
                    ++wrong;
                else if (*answer == "402 Server is busy") {
                    ++putOff;
                    EXPECT_TRUE(g.c->waitForClose(kAnswerMs));
                } else
                    others.push_back(*answer);
                guessOn(g);
            }
            // Once every guesser has been put off a few times, Jonas comes.
            if (!jonasIn && putOff >= 15) {
                auto jonas = from(friendly(), 1500);
                EXPECT_EQ(jonas->logIn("jonas", "right").value_or("(none)"), "USER OK");
                auto roaming = from(TestLoopbackAddress(4), 1500);
                EXPECT_TRUE(roaming->readLine(kAnswerMs));
                roaming->sendLine("230 USERDATA jonas:x@y:right:Vilnius:1");
                newAddressAnswer = roaming->readAnswer(kAnswerMs).value_or("(none)");
                auto petra = from(TestLoopbackAddress(3), 1500);
                EXPECT_EQ(petra->logIn("petra", "pw").value_or("(none)"), "USER OK");
                jonasIn = true;
            }
            return jonasIn;
        },
        60000));
    // Put off while the name's failures are fresh, or let in between them.
    EXPECT_TRUE(newAddressAnswer == "402 Server is busy" || newAddressAnswer == "USER OK") << newAddressAnswer;
    EXPECT_TRUE(others.empty()) << others.front();
    // The few free guesses, and one each time a wait ran out.
    EXPECT_LE(wrong, 25);
    EXPECT_GE(wrong, 5);
    EXPECT_TRUE(server->logged("too many failed logins"));
    expectServed("ruta");
}

TEST_F(Attacks, NamesDifferingInLetterCaseOrBlanksAreOneName) {
    {
        std::string error;
        auto store = Store::Open(database(), error);
        ASSERT_TRUE(store) << error;
        // Registered before names were compared this way: both keep working.
        ASSERT_TRUE(store->addUser({"Bob", "", "$argon2id$unused", "", ""}));
        ASSERT_TRUE(store->addUser({"bob", "", "$argon2id$unused", "", ""}));
    }
    start();
    loggedIn("Alice", "pw");
    for (const char* alike : {"alice", "ALICE", " Alice", "Alice ", "  ALIce  "}) {
        auto c = session();
        EXPECT_EQ(c->logIn(alike, "pw").value_or("(none)"), "USER DENIED name taken") << '"' << alike << '"';
    }
    loggedIn("Alice", "pw");
    // Bob and bob are still two users, each found by exact name.
    auto bob = session();
    EXPECT_NE(bob->logIn("Bob", "pw").value_or("(none)"), "USER DENIED name taken");
    auto bob2 = session();
    EXPECT_NE(bob2->logIn("bob", "pw").value_or("(none)"), "USER DENIED name taken");
    auto bob3 = session();
    EXPECT_EQ(bob3->logIn("BOB", "pw").value_or("(none)"), "USER DENIED name taken");
}

TEST_F(Attacks, OneAddressCannotFloodTheChat) {
    start();
    auto post = [&](const std::string& source, const std::string& text) {
        WireClient c(address, 8080, source);
        c.send("GET /kelmo/send?nick=n&text=" + text + " HTTP/1.1\r\nHost: x\r\n\r\n");
        const std::string all = c.readAll();
        int status = 0;
        std::sscanf(all.c_str(), "HTTP/1.1 %d", &status);
        return status;
    };
    std::vector<int> statuses;
    for (int i = 0; i < 20; ++i) statuses.push_back(post(attacker(), "spam" + std::to_string(i)));
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 5);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), 15);
    EXPECT_EQ(post(friendly(), "labas"), 200);
    WireClient c(address, 8080);
    c.send("GET /kelmo/messages?after=0 HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string messages = c.readAll();
    EXPECT_NE(messages.find("\"text\":\"labas\""), std::string::npos);
    EXPECT_NE(messages.find("\"text\":\"spam0\""), std::string::npos);
}

}  // namespace
