// THttpCli against a real web server.

#include <gtest/gtest.h>

#include "http/http_test_support.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/wait.h"
#include "support/web_server.h"

namespace {

std::string SampleDocument(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 300) % 26);
    return s;
}

TEST(HttpRealServer, DeliversTheWholeDocumentInOrderedChunks) {
    Sandbox sandbox;
    const std::string document = SampleDocument(50000);
    sandbox.write("www/pelkor/servlist.txt", document);
    WebServer server(TestLoopbackAddress(), sandbox.path("www"));
    ASSERT_TRUE(server.running());

    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.URL = server.url("/pelkor/servlist.txt");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));

    EXPECT_EQ(record.error, 0);
    EXPECT_EQ(cli.StatusCode(), 200);
    EXPECT_EQ(cli.ContentLength(), 50000);
    EXPECT_EQ(record.body, document);  // every byte, in order
    EXPECT_GT(record.chunkLengths.size(), 1u);
    for (int n : record.chunkLengths) EXPECT_LE(n, THttpCli::kBufferSize - 1);
    EXPECT_TRUE(record.chunksEndInNul);
    ASSERT_GE(record.events.size(), 3u);
    EXPECT_EQ(record.events.front(), "begin");
    EXPECT_EQ(record.events.back(), "done");
    EXPECT_EQ(record.doneCount, 1);
    EXPECT_FALSE(cli.Busy());
}

TEST(HttpRealServer, ANotFoundPageArrivesAsADocumentWithoutError) {
    Sandbox sandbox;
    sandbox.mkdir("www");
    WebServer server(TestLoopbackAddress(), sandbox.path("www"));
    ASSERT_TRUE(server.running());

    THttpCli cli;
    HttpRecord record;
    record.attach(cli);
    cli.URL = server.url("/missing.txt");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return record.done; }));

    EXPECT_EQ(record.error, 0);
    EXPECT_EQ(cli.StatusCode(), 404);
    EXPECT_EQ(record.events.front(), "begin");
    EXPECT_NE(record.body.find("404"), std::string::npos);
}

TEST(HttpRealServer, ASecondRequestRunsOnceTheFirstHasEnded) {
    Sandbox sandbox;
    sandbox.write("www/a.txt", "first");
    sandbox.write("www/b.txt", "second");
    WebServer server(TestLoopbackAddress(), sandbox.path("www"));
    ASSERT_TRUE(server.running());

    THttpCli cli;
    HttpRecord first, second;
    first.attach(cli);
    cli.URL = server.url("/a.txt");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return first.done; }));
    second.attach(cli);
    cli.URL = server.url("/b.txt");
    cli.GetASync();
    ASSERT_TRUE(WaitUntil([&] { return second.done; }));
    EXPECT_EQ(first.body, "first");
    EXPECT_EQ(second.body, "second");
    EXPECT_EQ(second.error, 0);
}

}  // namespace
