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

TEST_F(Attacks, RequestsAimedAtOneOwnerAreBoundedAndItsListIsCutNotDropped) {
    start();
    auto victim = loggedInFrom(friendly(), "jonas");
    const std::string pad(230, 'n');
    auto requestLine = [&](const std::string& requester, int i) {
        return "230 REQUEST|INSERT|" + requester + "|jonas|" + pad + std::to_string(i) + ".mp3|1000|x|";
    };
    std::vector<std::unique_ptr<WireClient>> mallories;
    for (int m = 0; m < 5; ++m) {
        const std::string name = "mallory" + std::to_string(m);
        mallories.push_back(loggedInFrom(attacker(), name));
        std::string lines;
        for (int i = 0; i <= 500; ++i) lines += requestLine(name, i) + "\n";
        mallories.back()->send(lines);
        std::vector<std::string> answers;
        for (int i = 0; i <= 500; ++i) answers.push_back(mallories.back()->readBlock(kAnswerMs).value_or("(none)"));
        if (m < 4) {
            // 500 from one requester to one owner, no more.
            EXPECT_EQ(std::count(answers.begin(), answers.end(), "REQUEST OK"), 500) << name;
            EXPECT_EQ(answers.back(), "REQUEST DENIED owner has too many open requests") << name;
        } else {
            // 2000 aimed at one owner in all.
            EXPECT_EQ(answers.front(), "REQUEST DENIED owner has too many open requests");
        }
    }
    EXPECT_EQ(ask(*mallories[0], "230 REQUEST|INSERT|mallory0|ona|" + std::string(300, 'x') + ".mp3|1|x|"),
              "REQUEST DENIED file name too long");
    // The owner's list is cut to what an answer may hold, oldest first, and
    // the session goes on.
    const std::string list = ask(*victim, "230 UPLOADLIST");
    EXPECT_LE(list.size(), 512u * 1024);
    EXPECT_GT(list.size(), 400u * 1024);
    EXPECT_EQ(list.substr(0, list.find("\r\n")), address + ":" + pad + "0.mp3:1000:mallory0");
    EXPECT_TRUE(server->logged("upload list of jonas cut"));
    EXPECT_EQ(ask(*victim, "230 HELLO").substr(0, 7), "Sondrel");
}

TEST_F(Attacks, GuessingPasswordsSlowsDownWithoutLockingOthersOut) {
    start();
    loggedInFrom(friendly(), "jonas", "right").reset();
    // Eight connections guess Jonas's password, each again after every answer.
    std::vector<std::unique_ptr<WireClient>> guessers;
    for (int i = 0; i < 8; ++i) {
        guessers.push_back(from(attacker(), 1500));
        ASSERT_TRUE(guessers.back()->readLine());
    }
    auto guess = [](WireClient& c, int n) {
        c.sendLine("230 USERDATA jonas:x@y:guess" + std::to_string(n) + ":Vilnius:1");
    };
    for (size_t i = 0; i < guessers.size(); ++i) guess(*guessers[i], static_cast<int>(i));
    int wrong = 0, refused = 0, n = 100;
    bool realUserIn = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (auto& g : guessers) {
                const auto answer = g->readBlock(20);
                if (!answer) continue;
                if (*answer == "USER DENIED wrong password") ++wrong;
                if (*answer == "USER DENIED too many failed logins, try again later") ++refused;
                guess(*g, n++);
            }
            // Meanwhile Jonas logs in from where he did before, and a new
            // user from an address of her own.
            if (!realUserIn && std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) {
                auto jonas = from(friendly(), 1500);
                EXPECT_EQ(jonas->logIn("jonas", "right").value_or("(none)"), "USER OK");
                auto petra = from(TestLoopbackAddress(3), 1500);
                EXPECT_EQ(petra->logIn("petra", "pw").value_or("(none)"), "USER OK");
                realUserIn = true;
            }
            return realUserIn && refused >= 8;
        },
        20000));
    // The few free guesses, and one each time a wait ran out.
    EXPECT_LE(wrong, 8);
    EXPECT_GE(wrong, 3);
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
