#pragma once
// A scripted index server for the tests: it listens on the index server's
// fixed ports (1500 session, 1600 search, optionally 1501 probe) of one
// loopback address, in a thread of its own with plain POSIX sockets, so it
// answers while the test's thread runs the event loop.
//
// It answers the client's requests by its Script (an empty optional keeps
// it silent for that request), records every byte and line it receives per
// port, decodes the client's blocks, and lets a test push anything to the
// client: raw bytes, reply lines, blocks, a dropped connection. Every method
// may be called from the test's thread at any time.
//
//   ScriptedIndexServer server(TestLoopbackAddress());
//   form.serverAddress = server.address();
//   form.ConnectTimerTimer();
//   ASSERT_TRUE(server.waitForLine(ScriptedIndexServer::Session, "230 HELLO"));

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScriptedIndexServer {
public:
    enum Port { Session = 1500, Probe = 1501, Search = 1600 };

    struct Script {
        // Sent on every new session connection.
        std::optional<std::string> greeting = std::string("201 Welcome to the server");
        // The data of the block that answers "230 USERDATA ...".
        std::optional<std::string> loginAnswer = std::string("USER OK");
        // The argument of the 203 line that answers "250 VERSION".
        std::optional<std::string> version = std::string("011");
        // Block data for "230 SERVERLIST": a first field, the FTP servers, all
        // joined by ":", and three characters the client drops. Empty: the
        // server's own address as the one FTP server.
        std::optional<std::string> serverList = std::string();
        std::optional<std::string> downloadList = std::string();
        std::optional<std::string> uploadList = std::string();
        // The banner text and the two characters the client drops.
        std::optional<std::string> banner = std::string("Sveiki prisijunge\r\n");
        // The answer to a client block (a shared-file batch).
        std::optional<std::string> postAnswer = std::string("DATA OK");
        // The answer to "230 REQUEST|..." lines.
        std::optional<std::string> requestAnswer = std::string("REQUEST OK");
        // The result block for "230 SEARCH|..." lines on the search port.
        std::optional<std::string> searchResult = std::string();
        // Sent to each probe connection, which is then closed.
        std::string probeReply = "7\r\n";

        // A server that answers nothing (the test sends every answer itself).
        static Script Silent() {
            Script s;
            s.greeting = s.loginAnswer = s.version = s.serverList = s.downloadList = s.uploadList = s.banner =
                s.postAnswer = s.requestAnswer = s.searchResult = std::nullopt;
            return s;
        }
    };

    // Listens at once; listening() tells whether every port could be bound.
    explicit ScriptedIndexServer(std::string address, bool withProbe = false);
    ~ScriptedIndexServer();
    ScriptedIndexServer(const ScriptedIndexServer&) = delete;
    ScriptedIndexServer& operator=(const ScriptedIndexServer&) = delete;

    const std::string& address() const { return address_; }
    bool listening() const;

    // Changes the script; takes effect for the next request.
    void configure(const std::function<void(Script&)>& change);

    // ---- What the server received ----
    // Every line received on the port (line end removed), in order; the raw
    // text of client blocks is not counted as lines.
    std::vector<std::string> lines(Port port) const;
    // Every byte received on the port, in order.
    std::string bytes(Port port) const;
    bool hasLine(Port port, const std::string& regex) const;
    // Runs the event loop (WaitUntil) until such a line has arrived.
    bool waitForLine(Port port, const std::string& regex, int timeoutMs = 10000) const;
    // The content of every decoded client block, and the "230 POST|" lines in them.
    std::vector<std::string> clientBlocks() const;
    std::vector<std::string> posts() const;
    // Client blocks whose sizes or text did not check out.
    int badClientBlocks() const;
    // Connections accepted so far, and whether the latest is still open.
    int connections(Port port) const;
    bool connected(Port port) const;
    bool waitForConnections(Port port, int count, int timeoutMs = 10000) const;
    // Forgets what was received (lines, bytes, blocks) on every port.
    void clearReceived();

    // ---- What the server sends (to the latest connection of the port) ----
    void send(Port port, std::string bytes);
    // A reply line ended by CR LF ("401", "404 Maintenance tonight" ...).
    void sendLine(Port port, const std::string& line);
    // A server-to-client block of the given content.
    void sendBlock(Port port, std::string_view content);
    // Closes the latest connection of the port.
    void drop(Port port);

    // The wire bytes of a server-to-client block: "210 U:P:T", the text lines
    // (CR LF each), "211 Data End". Cut it to play a block broken off.
    static std::string BlockBytes(std::string_view content);

private:
    struct State;
    std::string address_;
    std::unique_ptr<State> state_;
};
