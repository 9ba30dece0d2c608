#pragma once
// A running index server of the test's own, in a sandbox of the test's own,
// and clients that talk to it.

#include <gtest/gtest.h>

#include <memory>

#include "running_index_server.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "wire_client.h"

class IndexServerTest : public ::testing::Test {
protected:
    void SetUp() override { address = TestLoopbackAddress(); }

    void start(const std::function<void(ServerConfig&)>& change = {}) {
        server = std::make_unique<RunningIndexServer>(address, database(), change);
        ASSERT_TRUE(server->started()) << server->error();
    }
    void restart(const std::function<void(ServerConfig&)>& change = {}) {
        server.reset();
        start(change);
    }
    std::string database() const { return sandbox.path("indexd.db"); }

    std::unique_ptr<WireClient> session() { return std::make_unique<WireClient>(address, 1500); }
    std::unique_ptr<WireClient> search() { return std::make_unique<WireClient>(address, 1600); }
    // A session logged in as `name`.
    std::unique_ptr<WireClient> loggedIn(const std::string& name, const std::string& password = "pw") {
        auto c = session();
        const auto answer = c->logIn(name, password);
        EXPECT_EQ(answer.value_or("(none)"), "USER OK") << name;
        return c;
    }
    // Sends one shared-file batch; the answer's content.
    static std::string post(WireClient& c, const std::vector<std::string>& lines) {
        std::string content;
        for (const std::string& line : lines) content += line + "\r\n";
        c.sendBlock(content);
        return c.readBlock().value_or("(none)");
    }
    static std::string ask(WireClient& c, const std::string& line) {
        c.sendLine(line);
        return c.readBlock().value_or("(none)");
    }

    Sandbox sandbox;
    std::string address;
    std::unique_ptr<RunningIndexServer> server;
};
