#pragma once
// A scripted TCP server for the tests: it listens on one address and port,
// in a thread of its own with plain POSIX sockets, and runs a script on each
// connection it accepts (one connection at a time, in order). The script
// talks through ScriptedConnection, whose calls block the server's thread,
// never the test's.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class ScriptedTcpServer;

class ScriptedConnection {
public:
    // 0 for the first connection the server accepted, 1 for the next ...
    int index() const { return index_; }
    // Reads until `terminator` has arrived (returned with it); what came
    // before the peer closed, or the server stopped, otherwise.
    std::string readUntil(std::string_view terminator, size_t cap = 1 << 20);
    bool send(std::string_view bytes);
    // Blocks until the test calls release() (or the server stops).
    void waitForRelease();
    // Blocks until the peer has closed the connection (or the server stops).
    void waitForPeerClose();

private:
    friend class ScriptedTcpServer;
    ScriptedConnection(ScriptedTcpServer& server, int fd, int index) : server_(server), fd_(fd), index_(index) {}
    ScriptedTcpServer& server_;
    int fd_;
    int index_;
    std::string pending_;
};

class ScriptedTcpServer {
public:
    using Script = std::function<void(ScriptedConnection&)>;
    // port 0 takes a free port. The connection closes when the script returns.
    ScriptedTcpServer(std::string address, int port, Script script);
    ~ScriptedTcpServer();
    ScriptedTcpServer(const ScriptedTcpServer&) = delete;
    ScriptedTcpServer& operator=(const ScriptedTcpServer&) = delete;

    bool listening() const { return listenFd_ >= 0; }
    const std::string& address() const { return address_; }
    int port() const { return port_; }
    std::string url(const std::string& path) const;

    int connections() const { return accepted_; }
    // Lets one waitForRelease() go on.
    void release();
    // Every readUntil() result so far, in order (the requests the peers sent).
    std::vector<std::string> received() const;

private:
    friend class ScriptedConnection;
    void run();
    bool stopping() const { return stop_; }

    std::string address_;
    int port_ = 0;
    Script script_;
    int listenFd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    mutable std::mutex mutex_;
    std::condition_variable releases_;
    int releaseCount_ = 0;
    std::vector<std::string> received_;
    std::thread thread_;
};
