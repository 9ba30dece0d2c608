// Connections that have not logged in take a bounded part of the session
// slots: silent ones from many addresses give way to a newcomer, and never
// push out a user who is logged in.

#include "indexd/limits/login_slots.h"
#include "server_fixture.h"
#include "support/wait.h"

namespace {

class SessionSlots : public IndexServerTest {
protected:
    // Connects from `source`; the first line the server says.
    std::pair<std::unique_ptr<WireClient>, std::string> connect(const std::string& source) {
        auto c = std::make_unique<WireClient>(address, 1500, source);
        const std::string first = c->readLine(5000).value_or("(none)");
        return {std::move(c), first};
    }
};

TEST_F(SessionSlots, SilentConnectionsFromManyAddressesGiveWayAndLoggedInUsersStay) {
    start([](ServerConfig& c) { c.maxUsers = 8; });
    const size_t slots = LoginSlots::For(8);
    // Seven users are in.
    std::vector<std::unique_ptr<WireClient>> users;
    for (int u = 0; u < 7; ++u) {
        users.push_back(std::make_unique<WireClient>(address, 1500, TestLoopbackAddress(10 + u)));
        ASSERT_EQ(users.back()->logIn("user" + std::to_string(u), "pw").value_or("(none)"), "USER OK") << u;
    }
    // Four addresses open sixteen silent connections each: more than the
    // slots for logins.
    std::vector<std::unique_ptr<WireClient>> silent;
    int greeted = 0, putOff = 0;
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < 16; ++i) {
            auto [c, first] = connect(TestLoopbackAddress(30 + a));
            if (first.rfind("201 ", 0) == 0) ++greeted;
            if (first == "402 Server is busy") ++putOff;
            silent.push_back(std::move(c));
        }
    EXPECT_EQ(greeted + putOff, 64);
    EXPECT_GE(greeted, static_cast<int>(slots));
    // A newcomer from an address of its own gets a slot and logs in.
    WireClient jonas(address, 1500, TestLoopbackAddress(2));
    EXPECT_EQ(jonas.logIn("jonas", "pw").value_or("(none)"), "USER OK");
    EXPECT_TRUE(server->logged("silent without a login; its slot goes to"));
    // Those that gave way were told to come back; as many as the slots stay.
    int told = 0;
    for (auto& c : silent)
        if (c->readLine(20) == "402 Server is busy") ++told;
    EXPECT_EQ(greeted - told, static_cast<int>(slots) - 1);
    // Every logged-in user is still served.
    for (auto& u : users) EXPECT_EQ(ask(*u, "230 HELLO").substr(0, 7), "Sondrel");
    EXPECT_EQ(ask(jonas, "230 HELLO").substr(0, 7), "Sondrel");
}

TEST_F(SessionSlots, WithTheSlotsSpreadOneAnAddressTheOldestSilentOneGivesWayInAWhile) {
    start([](ServerConfig& c) { c.maxUsers = 8; });
    const size_t slots = LoginSlots::For(8);
    std::vector<std::unique_ptr<WireClient>> silent;
    for (size_t a = 0; a < slots; ++a) {
        auto [c, first] = connect(TestLoopbackAddress(40 + static_cast<int>(a)));
        ASSERT_EQ(first.substr(0, 4), "201 ") << a;
        silent.push_back(std::move(c));
    }
    // Every address holds one: a newcomer is put off at first, and gets in
    // once the oldest has been silent for a while.
    std::string first;
    std::unique_ptr<WireClient> jonas;
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::tie(jonas, first) = connect(TestLoopbackAddress(2));
            if (first.rfind("201 ", 0) == 0) return true;
            EXPECT_EQ(first, "402 Server is busy");
            return false;
        },
        8000));
    jonas->sendLine("230 USERDATA jonas:j@x:pw:Vilnius:1");
    EXPECT_EQ(jonas->readBlock().value_or("(none)"), "USER OK");
    EXPECT_EQ(silent.front()->readAll(5000), "402 Server is busy\r\n");
}

TEST(LoginSlots, ALoginUnderWayKeepsItsSlot) {
    LoginSlots slots(3);
    const auto now = LoginSlots::Clock::now();
    slots.enter(1, "a", now);
    slots.enter(2, "a", now + std::chrono::milliseconds(1));
    slots.enter(3, "b", now);
    EXPECT_TRUE(slots.full());
    // a holds two silent ones, the newcomer none: a's oldest gives way.
    EXPECT_EQ(slots.displaceFor("c", now), 1u);
    slots.loginSent(1, true);
    EXPECT_EQ(slots.displaceFor("c", now), std::nullopt);  // a has one silent, as the newcomer would
    // In a while the oldest silent one goes, whoever holds it.
    EXPECT_EQ(slots.displaceFor("c", now + std::chrono::seconds(3)), 3u);
    slots.leave(3);
    EXPECT_FALSE(slots.full());
}

}  // namespace
