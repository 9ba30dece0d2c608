#pragma once
// One thread, non-blocking sockets and poll(): every connection's bytes are
// handled as they come, so a slow or silent client never holds up the rest.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using Clock = std::chrono::steady_clock;

class Connection;

// What one kind of connection does with its bytes.
class ConnectionHandler {
public:
    virtual ~ConnectionHandler() = default;
    virtual void onInput(std::string_view bytes) = 0;
    // About once a second, for time limits.
    virtual void onTick(Clock::time_point) {}
    // The connection is gone (either side closed it); the handler is
    // destroyed right after.
    virtual void onClosed() {}
    // A handler that stopped with work left (it takes a few lines per turn,
    // so one client's pile of requests never holds up the others) says so
    // here; it is not read from meanwhile, and onResume comes next turn.
    virtual bool hasBacklog() const { return false; }
    virtual void onResume() {}
};

class Connection {
public:
    Connection(uint64_t id, int fd, std::string peer) : id_(id), fd_(fd), peer_(std::move(peer)) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    uint64_t id() const { return id_; }
    // The peer's address, dotted.
    const std::string& peer() const { return peer_; }

    // Queues bytes; they leave as fast as the peer takes them.
    void send(std::string_view bytes);
    // Closes once everything queued has gone (or at once when nothing is).
    void closeAfterSending() { closeAfterSending_ = true; }
    void closeNow() { closeNow_ = true; }
    bool closing() const { return closeNow_ || closeAfterSending_; }

    Clock::time_point lastInput() const { return lastInput_; }
    size_t pendingOutput() const { return out_.size() - outSent_; }

private:
    friend class EventLoop;
    uint64_t id_;
    int fd_;
    std::string peer_;
    std::string out_;
    size_t outSent_ = 0;
    bool closeAfterSending_ = false;
    bool closeNow_ = false;
    bool peerClosed_ = false;
    Clock::time_point lastInput_ = Clock::now();
    std::unique_ptr<ConnectionHandler> handler_;
};

class EventLoop {
public:
    using Accept = std::function<std::unique_ptr<ConnectionHandler>(Connection&)>;

    // A client that takes none of its answers is cut off past this much
    // queued output.
    static constexpr size_t kMaxPendingOutput = 32u << 20;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Listens on address:port (IPv4); false and a reason when it cannot.
    bool listen(const std::string& address, int port, Accept accept, std::string& error);
    // Calls onReadable on the loop's thread whenever fd has data.
    void watch(int fd, std::function<void()> onReadable);

    // Runs until stop().
    void run();
    // From any thread.
    void stop();

    size_t connectionCount() const { return connections_.size(); }

private:
    struct Listener {
        int fd;
        Accept accept;
    };
    struct Watched {
        int fd;
        std::function<void()> onReadable;
    };
    void acceptFrom(Listener& listener);
    void readFrom(Connection& connection);
    void writeTo(Connection& connection);
    void tick(Clock::time_point now);
    void resume();
    void reap();

    std::vector<Listener> listeners_;
    std::vector<Watched> watched_;
    std::map<uint64_t, std::unique_ptr<Connection>> connections_;
    uint64_t nextId_ = 1;
    int wakeRead_ = -1, wakeWrite_ = -1;
    Clock::time_point nextTick_;
};
