// What a crowd of free accounts could add to the database: new accounts
// from one address are a few an hour, profile fields are kept at sane
// lengths, and past the database's budget new accounts and requests are
// put off with a logged reason while everyone else goes on.

#include "indexd/store/store.h"
#include "server_fixture.h"

namespace {

class StoreGrowth : public IndexServerTest {
protected:
    std::unique_ptr<WireClient> from(const std::string& source) {
        return std::make_unique<WireClient>(address, 1500, source);
    }
    // The login's answer: a block's content, or a line such as a 402.
    std::string logInFrom(const std::string& source, const std::string& name, const std::string& rest = "") {
        auto c = from(source);
        if (!c->readLine()) return "(no greeting)";
        c->sendLine("230 USERDATA " + name + (rest.empty() ? ":x@y:pw:Vilnius:1" : rest));
        return c->readAnswer().value_or("(none)");
    }
};

TEST_F(StoreGrowth, NewAccountsFromOneAddressAreAFewAnHourAlsoAfterARestart) {
    auto limit = [](ServerConfig& c) { c.registrationsPerHour = 3; };
    start(limit);
    const std::string crowd = TestLoopbackAddress(1), other = TestLoopbackAddress(2);
    for (const char* name : {"a1", "a2", "a3"}) EXPECT_EQ(logInFrom(crowd, name), "USER OK") << name;
    EXPECT_EQ(logInFrom(crowd, "a4"), "402 Server is busy");
    EXPECT_TRUE(
        server->logged("login for a4 put off: no new account now: 3 new accounts from " + crowd + " within the hour"));
    // Known names still log in from there, and new ones from elsewhere.
    EXPECT_EQ(logInFrom(crowd, "a1"), "USER OK");
    EXPECT_EQ(logInFrom(other, "b1"), "USER OK");
    restart(limit);
    EXPECT_EQ(logInFrom(crowd, "a5"), "402 Server is busy");
    EXPECT_EQ(logInFrom(other, "b2"), "USER OK");
}

TEST_F(StoreGrowth, ProfileFieldsAreKeptAtSaneLengths) {
    start();
    const std::string email(256, 'e'), city(256, 'c'), sex(200, '1');
    EXPECT_EQ(logInFrom(address, "jonas", ":" + email + ":pw:" + city + ":" + sex), "USER OK");
    EXPECT_EQ(logInFrom(address, "ona", ":ona@example.org:pw:Kaunas:0"), "USER OK");
    // Longer than any field may be: refused, nothing stored.
    EXPECT_EQ(logInFrom(address, "petras", ":" + std::string(300, 'e') + ":pw:Vilnius:1"), "USER DENIED bad profile");
    server.reset();
    std::string error;
    auto store = Store::Open(database(), error);
    ASSERT_TRUE(store) << error;
    const auto jonas = store->findUser("jonas"), ona = store->findUser("ona");
    ASSERT_TRUE(jonas && ona);
    EXPECT_EQ(jonas->email, email.substr(0, 128));
    EXPECT_EQ(jonas->city, city.substr(0, 64));
    EXPECT_EQ(jonas->sex, sex.substr(0, 8));
    EXPECT_EQ(ona->email, "ona@example.org");
    EXPECT_EQ(ona->city, "Kaunas");
    EXPECT_EQ(ona->sex, "0");
    EXPECT_FALSE(store->findUser("petras"));
}

TEST_F(StoreGrowth, PastTheDatabaseBudgetNewAccountsAndRequestsArePutOff) {
    start();
    auto jonas = loggedIn("jonas");
    ASSERT_EQ(post(*jonas, {PostLine("", "jonas", {"A", "S", "", "", "128", "10", "", "a.mp3", "/m/"}),
                            PostLine("", "jonas", {"A", "T", "", "", "128", "10", "", "b.mp3", "/m/"})}),
              "DATA OK");
    auto petras = loggedIn("petras");
    EXPECT_EQ(ask(*petras, "230 REQUEST|INSERT|petras|jonas|a.mp3|10|x|"), "REQUEST OK");
    jonas.reset();
    petras.reset();
    uint64_t used = 0;
    {
        std::string error;
        auto store = Store::Open(database(), error);
        ASSERT_TRUE(store) << error;
        used = store->storedBytes();
        ASSERT_GT(used, 0u);
    }
    // A budget the database has reached already.
    restart([&](ServerConfig& c) { c.databaseBudget = used; });
    EXPECT_EQ(logInFrom(address, "newcomer"), "402 Server is busy");
    EXPECT_TRUE(server->logged("login for newcomer put off: no new account now: the database holds"));
    // Those who have accounts go on: log in, share, and end their requests.
    jonas = loggedIn("jonas");
    ASSERT_EQ(post(*jonas, {PostLine("", "jonas", {"A", "S", "", "", "128", "10", "", "a.mp3", "/m/"}),
                            PostLine("", "jonas", {"A", "T", "", "", "128", "10", "", "b.mp3", "/m/"})}),
              "DATA OK");
    petras = loggedIn("petras");
    EXPECT_EQ(ask(*petras, "230 REQUEST|INSERT|petras|jonas|b.mp3|10|x|"),
              "REQUEST DENIED the server cannot take requests now, try later");
    EXPECT_TRUE(server->logged("petras's request for b.mp3 put off: the database holds"));
    EXPECT_EQ(ask(*petras, "230 REQUEST|DELETE|petras|jonas|a.mp3|10|x|"), "REQUEST OK");
    EXPECT_EQ(ask(*petras, "230 DOWNLOADLIST"), "");
}

}  // namespace
