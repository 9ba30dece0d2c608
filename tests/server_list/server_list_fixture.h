#pragma once
// A server-list dialog against a real web server serving the index, with
// probe servers on port 1501 of the test's own loopback addresses.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "session/server_list_form.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_tcp_server.h"
#include "support/wait.h"
#include "support/web_server.h"

// Probe servers as the index servers run them.
inline ScriptedTcpServer::Script ProbeAnswer(std::string reply) {
    return [reply](ScriptedConnection& c) { c.send(reply); };
}
inline ScriptedTcpServer::Script ProbeSilent() {
    return [](ScriptedConnection& c) { c.waitForPeerClose(); };
}

// One row as the dialog shows it.
struct Row {
    std::string name, city, address, users;
    bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.name << ", " << r.city << ", " << r.address << ", " << r.users << "}";
}

class ServerListTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("SONDREL_SERVER_INDEX_URL"); }

    // Serves `index` as /pelkor/servlist.txt and points the dialog at it.
    void ServeIndex(const std::string& index) {
        sandbox.write("www/pelkor/servlist.txt", index);
        web = std::make_unique<WebServer>(TestLoopbackAddress(100), sandbox.path("www"));
        ASSERT_TRUE(web->running());
        setenv("SONDREL_SERVER_INDEX_URL", web->url("/pelkor/servlist.txt").c_str(), 1);
    }

    TServerListForm& Open() {
        form = std::make_unique<TServerListForm>(dialogs, sandbox.folder());
        return *form;
    }

    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (const TListItem& item : form->ServerListView.Items())
            rows.push_back({item.caption, item.subItem(0), item.subItem(1), item.subItem(2)});
        return rows;
    }

    bool WaitForProbing(int timeoutMs = 20000) {
        return WaitUntil([&] { return form->probingOver || form->Closed(); }, timeoutMs);
    }

    Sandbox sandbox;
    ScriptedDialogs dialogs;
    std::unique_ptr<WebServer> web;
    std::unique_ptr<TServerListForm> form;
};

// Three lines per server: name, city, address.
inline std::string IndexOf(const std::vector<Row>& rows, const char* lineEnd = "\n") {
    std::string s;
    for (const Row& r : rows) s += r.name + lineEnd + r.city + lineEnd + r.address + lineEnd;
    return s;
}
