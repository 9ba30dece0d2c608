// Clients that do not follow the protocol get an error answer or a close,
// and the other clients do not notice.

#include "server_fixture.h"

namespace {

using BadClients = IndexServerTest;

enum class Outcome { InStep, Refused, Closed };

struct BadCase {
    const char* what;
    std::string bytes;
    Outcome outcome;
    std::string answer;  // the line (Closed) or the block's start (Refused) that comes first
};

TEST_F(BadClients, EachGetsItsErrorOrACloseAndTheOthersGoOn) {
    start();
    auto good = loggedIn("jonas");
    post(*good, {PostLine(address, "jonas", {"Queen", "Innuendo", "", "", "128", "10", "", "inn.mp3", "/m/"})});
    const std::string blockText = WireClient::ClientBlock("230 POST|x|y|\r\n");
    const std::string textOnly = blockText.substr(blockText.find('\n') + 1);
    const std::vector<BadCase> cases = {
        {"garbage", std::string("\x01\x02\xff garbage\0 here\n", 18) + "HELLO\n999 nine\n", Outcome::InStep, ""},
        {"a line past the cap", std::string(9000, 'x'), Outcome::Closed, "405 Line too long"},
        {"a long line with its end", std::string(9000, 'x') + "\n", Outcome::Closed, "405 Line too long"},
        {"absurd block sizes", "212 1:1:999999999999\n" + textOnly, Outcome::Refused, "DATA ERROR"},
        {"a block header with no sizes", "212 many\n" + textOnly, Outcome::Refused, "DATA ERROR"},
        {"a block whose text does not match", "212 3:7:15\n" + std::string("+`0```%5315(@3TL`\r\n") + "213 Data End\n",
         Outcome::Refused, "DATA ERROR"},
        {"a login with an unusable name", "230 USERDATA a|b:x:y:z:1\n", Outcome::Refused, "USER DENIED"},
    };
    for (const BadCase& k : cases) {
        auto bad = session();
        ASSERT_TRUE(bad->readLine()) << k.what;
        bad->send(k.bytes);
        if (k.outcome == Outcome::Closed) {
            EXPECT_EQ(bad->readLine(), k.answer) << k.what;
            EXPECT_TRUE(bad->waitForClose()) << k.what;
        } else {
            if (k.outcome == Outcome::Refused) {
                const auto block = bad->readBlock();
                ASSERT_TRUE(block) << k.what;
                EXPECT_EQ(block->substr(0, k.answer.size()), k.answer) << k.what;
            }
            // Still in step: the next request gets its own answer (before
            // a login, that nothing but a login is taken).
            bad->sendLine("250 VERSION");
            EXPECT_EQ(bad->readBlock(), "NOT LOGGED IN") << k.what;
        }
        EXPECT_EQ(ask(*good, "230 HELLO").substr(0, 7), "Sondrel") << k.what;
    }
}

TEST_F(BadClients, ClientsThatStopHalfWayHoldNobodyUp) {
    start();
    // One stops in the middle of a line, one in the middle of a block, one
    // in the middle of a search line, one vanishes mid-block.
    auto halfLine = session();
    halfLine->send("230 USERD");
    auto halfBlock = loggedIn("ona");
    halfBlock->send("212 300:56:82\n!`0");
    auto halfSearch = search();
    halfSearch->send("230 SEARCH|NONE|NO");
    {
        auto vanished = loggedIn("petras");
        vanished->send("212 300:56:82\n!`0");
    }
    auto jonas = loggedIn("jonas");
    post(*jonas, {PostLine(address, "jonas", {"Queen", "Innuendo", "", "", "128", "10", "", "inn.mp3", "/m/"})});
    auto s = search();
    EXPECT_EQ(ask(*s, "230 SEARCH|innuendo|NONE|NONE|NONE|NONE|NONE|50|NONE|x|"),
              address + "|jonas|Queen|Innuendo|NULL|NULL|128|10|NULL|inn.mp3|\r\n");
    // The one that vanished is gone: ona, jonas and nobody else are online.
    const std::string banner = ask(*jonas, "230 HELLO");
    EXPECT_NE(banner.find("vartotoju 2"), std::string::npos) << banner;
}

TEST_F(BadClients, TheSearchPortRefusesOverLongLinesAndIgnoresOthers) {
    start();
    auto s = search();
    s->sendLine("hello there");
    s->sendLine("230 SEARCH|too|few|");
    s->sendLine("230 SEARCH|NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|x|");
    EXPECT_EQ(s->readBlock(), "");
    s->send(std::string(10000, 'y'));
    EXPECT_EQ(s->readLine(), "405 Line too long");
    EXPECT_TRUE(s->waitForClose());
}

}  // namespace
