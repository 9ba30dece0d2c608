// The web listener: the server index file and the chat page.

#include <regex>

#include "indexd/chat/chat_room.h"
#include "server_fixture.h"

namespace {

using Web = IndexServerTest;

struct Reply {
    int status = 0;
    std::string head, body;
};

Reply Http(const std::string& address, const std::string& request, const std::string& source = {}) {
    WireClient c(address, 8080, source);
    c.send(request);
    Reply r;
    const std::string all = c.readAll();
    const size_t split = all.find("\r\n\r\n");
    r.head = all.substr(0, split);
    r.body = split == std::string::npos ? "" : all.substr(split + 4);
    std::sscanf(r.head.c_str(), "HTTP/1.1 %d", &r.status);
    return r;
}

Reply Get(const std::string& address, const std::string& target, const std::string& source = {}) {
    return Http(address, "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n", source);
}

Reply Post(const std::string& address, const std::string& target, const std::string& body) {
    return Http(address, "POST " + target +
                             " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST_F(Web, TheServerIndexListsThisServerAndThoseItWasToldOf) {
    start([](ServerConfig& c) {
        c.name = "Sondrel Kaunas";
        c.city = "Kaunas";
        c.peers = {{"Sondrel Vilnius", "Vilnius", "10.0.0.7"}};
    });
    const Reply r = Get(address, "/pelkor/servlist.txt");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "Sondrel Kaunas\nKaunas\n" + address + "\nSondrel Vilnius\nVilnius\n10.0.0.7\n");
    EXPECT_EQ(Get(address, "/pelkor/other.txt").status, 404);
}

TEST_F(Web, WhatOneNickSaysTheOthersSeeEscaped) {
    start();
    const Reply page = Get(address, "/kelmo/index-js.html?nick=%3Cscript%3Ealert(1)%3C%2Fscript%3E%22");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.head.find("text/html"), std::string::npos);
    EXPECT_EQ(page.body.find("<script>alert"), std::string::npos);
    EXPECT_NE(page.body.find("data-nick=\"&lt;script&gt;alert(1)&lt;/script&gt;&quot;\""), std::string::npos);

    EXPECT_EQ(Post(address, "/kelmo/send", "nick=Jonas&text=Labas+%3Cb%3Evisiems%3C%2Fb%3E").status, 200);
    EXPECT_EQ(Get(address, "/kelmo/send?nick=Ona&text=Sveikas").status, 200);
    EXPECT_EQ(Post(address, "/kelmo/send", "nick=Ona&text=").status, 400);
    const Reply all = Get(address, "/kelmo/messages?after=0");
    EXPECT_NE(all.head.find("application/json"), std::string::npos);
    const std::regex message(R"re(\{"id":(\d+),"time":"\d\d:\d\d","nick":"([^"]*)","text":"([^"]*)"\})re");
    std::vector<std::string> seen;
    for (auto it = std::sregex_iterator(all.body.begin(), all.body.end(), message); it != std::sregex_iterator(); ++it)
        seen.push_back((*it)[1].str() + " " + (*it)[2].str() + ": " + (*it)[3].str());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"1 Jonas: Labas \\u003cb\\u003evisiems\\u003c/b\\u003e", "2 Ona: Sveikas"}));
    // Polling from the last one seen brings only what is new.
    EXPECT_NE(Get(address, "/kelmo/messages?after=1").body.find("\"messages\":[{\"id\":2,"), std::string::npos);
    EXPECT_NE(Get(address, "/kelmo/messages?after=2").body.find("\"messages\":[]"), std::string::npos);
}

TEST_F(Web, TheHistoryIsBoundedAndOversizedRequestsAreRefused) {
    start();
    // Many people, a post each (one address may post only now and then).
    for (size_t i = 0; i < ChatRoom::kHistory + 20; ++i)
        ASSERT_EQ(Get(address, "/kelmo/send?nick=n&text=m" + std::to_string(i), TestLoopbackAddress(int(i) + 1)).status,
                  200);
    const std::string body = Get(address, "/kelmo/messages?after=0").body;
    EXPECT_EQ(body.find("\"text\":\"m19\""), std::string::npos);
    EXPECT_NE(body.find("\"text\":\"m20\""), std::string::npos);
    EXPECT_NE(body.find("\"text\":\"m219\""), std::string::npos);
    EXPECT_EQ(Http(address, "GET /" + std::string(10000, 'a')).status, 413);
    EXPECT_EQ(Http(address, "POST /kelmo/send HTTP/1.1\r\nContent-Length: 100000\r\n\r\n").status, 413);
}

TEST_F(Web, SilentConnectionsFromManyAddressesNeitherFillThePortNorStay) {
    start();
    // Eight addresses hold as many connections as each may, saying nothing.
    std::vector<std::unique_ptr<WireClient>> silent;
    for (int host = 0; host < 8; ++host)
        for (int i = 0; i < 32; ++i) {
            silent.push_back(std::make_unique<WireClient>(address, 8080, TestLoopbackAddress(10 + host)));
            ASSERT_TRUE(silent.back()->connected());
        }
    // The server index is still served, to someone else.
    const Reply r = Get(address, "/pelkor/servlist.txt", TestLoopbackAddress(1));
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find(address), std::string::npos);
    // Each is told it was too slow and closed once the head's time is up.
    for (auto& c : silent) {
        const std::string all = c->readAll(15000);
        EXPECT_EQ(all.substr(0, 12), "HTTP/1.1 408") << all;
        EXPECT_TRUE(c->closedByServer());
    }
    EXPECT_TRUE(server->logged("no request head in time"));
}

TEST_F(Web, AHeadOverTheLimitIsRefusedAlsoWhenItArrivesInOnePiece) {
    start();
    const std::string padding = "X-Padding: " + std::string(20000, 'p') + "\r\n";
    EXPECT_EQ(Http(address, "GET /pelkor/servlist.txt HTTP/1.1\r\nHost: x\r\n" + padding + "\r\n").status, 413);
    // Just within it, it is served.
    const std::string fits = "X-Padding: " + std::string(8000, 'p') + "\r\n";
    EXPECT_EQ(Http(address, "GET /pelkor/servlist.txt HTTP/1.1\r\nHost: x\r\n" + fits + "\r\n").status, 200);
}

}  // namespace
