// THttpCli against a scripted server: the request on the wire, redirects,
// pacing, broken and hostile responses, Abort and the busy rule.

#include <gtest/gtest.h>

#include <cerrno>

#include "http/http_test_support.h"
#include "support/loopback.h"
#include "support/scripted_tcp_server.h"
#include "support/wait.h"
#include "support/web_server.h"

namespace {

// Answers every connection with `response` after reading its request.
ScriptedTcpServer::Script Respond(std::string response) {
    return [response](ScriptedConnection& c) {
        c.readUntil("\r\n\r\n");
        c.send(response);
    };
}

const char* const kIndexAccept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
const char* const kIndexAgent = "Mozilla/3.0 (compatible; Sondrel by Varnel;)";

TEST(HttpRequest, TheServerIndexRequestCarriesAcceptUserAgentAndHost) {
    ScriptedTcpServer server(TestLoopbackAddress(), 0, Respond("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    ASSERT_TRUE(server.listening());
    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.URL = server.url("/pelkor/servlist.txt");
    cli.Agent = kIndexAgent;
    cli.Accept = kIndexAccept;
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));

    const std::string host = server.address() + ":" + std::to_string(server.port());
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0],
              "GET /pelkor/servlist.txt HTTP/1.0\r\n"
              "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
              "User-Agent: Mozilla/3.0 (compatible; Sondrel by Varnel;)\r\n"
              "Host: " +
                  host +
                  "\r\n"
                  "\r\n");
    EXPECT_EQ(record.error, 0);
    EXPECT_EQ(record.body, "ok");
}

TEST(HttpRequest, EveryHeaderThatHasAValueGoesInItsOrder) {
    THttpCli cli;
    cli.URL = "http://www.example.lt/a/b.txt?x=1";
    cli.Sender = "me@example.lt";
    cli.Accept = "*/*";
    cli.Reference = "http://www.example.lt/";
    cli.NoCache = true;
    cli.ModifiedSince = "Sat, 01 Jan 2000 00:00:00 GMT";
    cli.Username = "jonas";
    cli.Password = "slaptas";
    cli.Cookie = "a=1";
    cli.ContentRange = "100-";
    EXPECT_EQ(cli.RequestText(),
              "GET /a/b.txt?x=1 HTTP/1.0\r\n"
              "From: me@example.lt\r\n"
              "Accept: */*\r\n"
              "Referer: http://www.example.lt/\r\n"
              "User-Agent: Mozilla/3.0 (compatible)\r\n"
              "Host: www.example.lt\r\n"
              "Pragma: no-cache\r\n"
              "If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT\r\n"
              "Authorization: Basic am9uYXM6c2xhcHRhcw==\r\n"
              "Cookie: a=1\r\n"
              "Range: bytes=100-\r\n"
              "\r\n");
}

TEST(HttpRequest, AHeaderValueCannotAddLines) {
    THttpCli cli;
    cli.URL = "http://www.example.lt/";
    cli.Agent = "x\r\nEvil: 1";
    EXPECT_EQ(cli.RequestText().find("\r\nEvil"), std::string::npos);
}

struct RedirectCase {
    const char* name;
    const char* firstPath;
    std::string location;  // "@" stands for http://address:port
    const char* secondPath;
};

class HttpRedirect : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(HttpRedirect, IsFollowedBeforeAnyBodyEvent) {
    const RedirectCase& c = GetParam();
    std::string origin;
    ScriptedTcpServer server(TestLoopbackAddress(), 0, [&](ScriptedConnection& conn) {
        conn.readUntil("\r\n\r\n");
        if (conn.index() == 0) {
            std::string location = c.location;
            if (location[0] == '@') location.replace(0, 1, origin);
            conn.send("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 12\r\n\r\nmoved away!!");
        } else {
            conn.send("HTTP/1.1 200 OK\r\n\r\nthe real one");
        }
    });
    ASSERT_TRUE(server.listening());
    origin = "http://" + server.address() + ":" + std::to_string(server.port());

    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.URL = server.url(c.firstPath);
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));

    EXPECT_EQ(record.error, 0);
    EXPECT_EQ(record.body, "the real one");
    EXPECT_EQ(record.events.front(), "begin");
    EXPECT_EQ(std::count(record.events.begin(), record.events.end(), "begin"), 1);
    ASSERT_EQ(server.received().size(), 2u);
    EXPECT_EQ(server.received()[1].substr(0, server.received()[1].find("\r\n")),
              std::string("GET ") + c.secondPath + " HTTP/1.0");
    EXPECT_EQ(cli.StatusCode(), 200);
}

INSTANTIATE_TEST_SUITE_P(Locations, HttpRedirect,
                         ::testing::Values(RedirectCase{"Absolute", "/old.txt", "@/new/servlist.txt",
                                                        "/new/servlist.txt"},
                                           RedirectCase{"FromTheRoot", "/a/old.txt", "/b/new.txt", "/b/new.txt"},
                                           RedirectCase{"BesideTheOld", "/a/old.txt?q", "new.txt", "/a/new.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpRedirect, EndlessRedirectsEndInAnError) {
    ScriptedTcpServer server(TestLoopbackAddress(), 0, Respond("HTTP/1.0 301 Moved\r\nLocation: /again\r\n\r\n"));
    ASSERT_TRUE(server.listening());
    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.URL = server.url("/");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));
    EXPECT_EQ(record.error, httperrTooManyRedirects);
    EXPECT_TRUE(std::find(record.events.begin(), record.events.end(), "begin") == record.events.end());
    EXPECT_EQ(server.connections(), THttpCli::kMaxRedirects + 1);
}

TEST(HttpBody, ChunksArrivingOverTimeComeInOrder) {
    ScriptedTcpServer server(TestLoopbackAddress(), 0, [](ScriptedConnection& c) {
        c.readUntil("\r\n\r\n");
        c.send("HTTP/1.0 200 OK\r\nServer: x\r\n\r\nfirst ");
        c.waitForRelease();
        c.send("second ");
        c.waitForRelease();
        c.send("third");
    });
    ASSERT_TRUE(server.listening());
    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    record.onData = [&](THttpCli&) { server.release(); };  // the next piece only after this one arrived
    cli.URL = server.url("/");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));
    EXPECT_EQ(record.error, 0);
    EXPECT_EQ(record.body, "first second third");
    EXPECT_EQ(record.chunkLengths, (std::vector<int>{6, 7, 5}));
    EXPECT_EQ(cli.ContentLength(), -1);
}

TEST(HttpBody, EndsAtContentLengthWithoutWaitingForTheClose) {
    // Header names in any case; LF-only lines; bytes past the length dropped.
    ScriptedTcpServer server(TestLoopbackAddress(), 0, [](ScriptedConnection& c) {
        c.readUntil("\r\n\r\n");
        c.send("HTTP/1.1 200 OK\ncontent-LENGTH:  5\n\nhelloEXTRA");
        c.waitForPeerClose();
    });
    ASSERT_TRUE(server.listening());
    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.URL = server.url("/");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));
    EXPECT_EQ(record.error, 0);
    EXPECT_EQ(record.body, "hello");
}

TEST(HttpBody, ABodyCutByTheCloseIsAnError) {
    ScriptedTcpServer server(
        TestLoopbackAddress(), 0,
        Respond("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly forty bytes of a hundred, then end"));
    ASSERT_TRUE(server.listening());
    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.URL = server.url("/");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));
    EXPECT_EQ(record.error, httperrShortBody);
    EXPECT_EQ(record.body, "only forty bytes of a hundred, then end");
}

struct BadResponseCase {
    const char* name;
    std::string response;
    int error;
};

class HttpBadResponse : public ::testing::TestWithParam<BadResponseCase> {};

TEST_P(HttpBadResponse, EndsWithAnErrorAndNoDocument) {
    ScriptedTcpServer server(TestLoopbackAddress(), 0, Respond(GetParam().response));
    ASSERT_TRUE(server.listening());
    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.URL = server.url("/");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));
    EXPECT_EQ(record.error, GetParam().error);
    EXPECT_EQ(record.events, std::vector<std::string>{"done"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpBadResponse,
    ::testing::Values(
        BadResponseCase{"Nothing", "", httperrBadResponse},
        BadResponseCase{"NoStatusLine", "servlist\r\n\r\nbody", httperrBadResponse},
        BadResponseCase{"OtherVersion", "HTTP/2 200 OK\r\n\r\nbody", httperrBadResponse},
        BadResponseCase{"NoCode", "HTTP/1.0 OK\r\n\r\nbody", httperrBadResponse},
        BadResponseCase{"HeadersCutOff", "HTTP/1.0 200 OK\r\nContent-", httperrBadResponse},
        BadResponseCase{"NegativeLength", "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nx", httperrBadLength},
        BadResponseCase{"WordLength", "HTTP/1.0 200 OK\r\nContent-Length: lots\r\n\r\nx", httperrBadLength},
        BadResponseCase{"HugeLength", "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nx",
                        httperrBadLength},
        BadResponseCase{"TwoLengths", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxx",
                        httperrBadLength},
        BadResponseCase{"EndlessHeader", "HTTP/1.0 200 OK\r\n" + std::string(70000, 'X') + "\r\n\r\nbody",
                        httperrHeaderTooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

class HttpAbort : public ::testing::TestWithParam<const char*> {};

TEST_P(HttpAbort, StopsTheBodyAndPostsTheEnd) {
    const std::string where = GetParam();
    ScriptedTcpServer server(TestLoopbackAddress(), 0, [](ScriptedConnection& c) {
        c.readUntil("\r\n\r\n");
        c.send("HTTP/1.0 200 OK\r\n\r\nfirst");
        c.waitForRelease();
        c.send("second");
        c.waitForPeerClose();
    });
    ASSERT_TRUE(server.listening());
    THttpCli cli;
    HttpRecord record;
    bool inHandler = false, doneInsideHandler = false;
    record.attach(cli);
    auto abort = [&](THttpCli& c) {
        inHandler = true;
        c.Abort();
        doneInsideHandler = record.done;
        inHandler = false;
        server.release();
    };
    if (where == std::string("DocBegin"))
        record.onBegin = abort;
    else
        record.onData = abort;
    cli.URL = server.url("/");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));
    RunEventsFor(200);  // the second piece, had the request gone on

    EXPECT_EQ(record.error, httperrAborted);
    EXPECT_EQ(cli.AbortReason(), "Connection aborted on request");
    EXPECT_FALSE(doneInsideHandler);
    EXPECT_EQ(record.doneCount, 1);
    EXPECT_EQ(record.body, where == std::string("DocBegin") ? "" : "first");
}

INSTANTIATE_TEST_SUITE_P(From, HttpAbort, ::testing::Values("DocBegin", "DocData"));

TEST(HttpSilentServer, AbortEndsTheWait) {
    ScriptedTcpServer server(TestLoopbackAddress(), 0, [](ScriptedConnection& c) {
        c.readUntil("\r\n\r\n");
        c.waitForPeerClose();
    });
    ASSERT_TRUE(server.listening());
    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.URL = server.url("/");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return server.received().size() == 1; }));
    EXPECT_FALSE(record.done);
    cli.Abort();
    EXPECT_FALSE(record.done);  // posted, not called from inside Abort()
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));
    EXPECT_EQ(record.error, httperrAborted);
    EXPECT_EQ(record.events, std::vector<std::string>{"done"});
}

TEST(HttpSilentServer, TheTimeLimitEndsTheWait) {
    ScriptedTcpServer server(TestLoopbackAddress(), 0, [](ScriptedConnection& c) {
        c.readUntil("\r\n\r\n");
        c.waitForPeerClose();
    });
    ASSERT_TRUE(server.listening());
    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.Timeout = 300;
    cli.URL = server.url("/");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));
    EXPECT_EQ(record.error, ETIMEDOUT);
    EXPECT_EQ(record.events, std::vector<std::string>{"done"});
}

TEST(HttpBusy, ASecondStartWhileRunningIsRefused) {
    ScriptedTcpServer server(TestLoopbackAddress(), 0, [](ScriptedConnection& c) {
        c.readUntil("\r\n\r\n");
        c.waitForRelease();
        c.send("HTTP/1.0 200 OK\r\n\r\ndone");
    });
    ASSERT_TRUE(server.listening());
    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.URL = server.url("/");
    cli.GetASync();
    EXPECT_TRUE(cli.Busy());
    try {
        cli.GetASync();
        ADD_FAILURE() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_STREQ(e.what(), "HTTP component is busy");
    }
    server.release();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));
    EXPECT_EQ(record.error, 0);
    EXPECT_EQ(record.body, "done");
    EXPECT_EQ(server.connections(), 1);
}

TEST(HttpUnreachable, ARefusedConnectionEndsWithItsErrorAndNoDocument) {
    const std::string address = TestLoopbackAddress();
    const int port = FreePort(address);
    ASSERT_NE(port, 0);
    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.URL = "http://" + address + ":" + std::to_string(port) + "/pelkor/servlist.txt";
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));
    EXPECT_EQ(record.error, ECONNREFUSED);
    EXPECT_EQ(record.events, std::vector<std::string>{"done"});
}

TEST(HttpUnreachable, AnAddressThatIsNoHttpUrlEndsWithAnError) {
    for (const char* url : {"", "ftp://127.0.0.1/x", "http://", "http://host:99999/", "http://host:8a/"}) {
        THttpCli cli;
        HttpRecord record;
        record.attach(cli);
        cli.URL = url;
        cli.GetASync();
        ASSERT_TRUE(WaitUntil([&] { return record.done; })) << url;
        EXPECT_EQ(record.error, httperrBadUrl) << url;
    }
}

}  // namespace
