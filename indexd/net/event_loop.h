#pragma once
// One thread, non-blocking sockets and epoll: every connection's bytes are
// handled as they come, so a slow or silent client never holds up the rest.
// Each ready connection gets one read per turn and its handler a few lines,
// so no client's pile of requests holds up the others either. Connections
// are limited per listener and per peer address, their buffers together
// stay within a budget (the largest holder goes first when they would not),
// and running out of descriptors refuses connections instead of spinning.

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "indexd/core/repeated_log.h"
#include "indexd/core/server_log.h"

using Clock = std::chrono::steady_clock;

class Connection;
class EpollPoller;
class EventLoop;

// What one kind of connection does with its bytes.
class ConnectionHandler {
public:
    virtual ~ConnectionHandler() = default;
    virtual void onInput(std::string_view bytes) = 0;
    // About once a second, for time limits (the connections take their
    // turns spread over the second).
    virtual void onTick(Clock::time_point) {}
    // The connection is gone (either side closed it); the handler is
    // destroyed right after.
    virtual void onClosed() {}
    // A handler that stopped with work left (it takes a few lines per turn,
    // or its client is not taking its answers) says so here; it is not read
    // from meanwhile, and onResume comes on a later turn once the
    // connection's output is small again.
    virtual bool hasBacklog() const { return false; }
    virtual void onResume() {}
    // Bytes the handler holds for its client (unfinished lines, a block on
    // its way), counted in the loop's budget.
    virtual size_t bufferedBytes() const { return 0; }
    // False while the handler waits for a time of its own (its onTick picks
    // up again) and wants no more bytes meanwhile.
    virtual bool wantsInput() const { return true; }
};

class Connection {
public:
    // Queued output past which a handler takes no more requests until the
    // client has read some.
    static constexpr size_t kOutputPause = 1u << 20;
    // A client that takes none of its answers is cut off past this much.
    static constexpr size_t kMaxPendingOutput = 4u << 20;

    Connection(uint64_t id, int fd, std::string peer, EventLoop* loop = nullptr)
        : id_(id), fd_(fd), peer_(std::move(peer)), loop_(loop) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    uint64_t id() const { return id_; }
    // The peer's address, dotted.
    const std::string& peer() const { return peer_; }

    // Queues bytes; they leave as fast as the peer takes them.
    void send(std::string_view bytes);
    // Closes once everything queued has gone (or at once when nothing is).
    void closeAfterSending();
    void closeNow();
    bool closing() const { return closeNow_ || closeAfterSending_; }

    Clock::time_point lastInput() const { return lastInput_; }
    size_t pendingOutput() const { return out_.size() - outSent_; }
    // True while the client has more than kOutputPause of answers unread.
    bool outputBacklogged() const { return pendingOutput() > kOutputPause; }

private:
    friend class EventLoop;
    void touch();

    uint64_t id_;
    int fd_;
    std::string peer_;
    EventLoop* loop_;
    std::string out_;
    size_t outSent_ = 0;
    bool closeAfterSending_ = false;
    bool closeNow_ = false;
    bool peerClosed_ = false;
    bool connecting_ = false;  // an outgoing connection not yet made
    bool dirty_ = false;
    uint32_t interest_ = 0;
    size_t accounted_ = 0;  // bytes counted in the loop's budget
    size_t listener_ = 0;
    Clock::time_point lastInput_ = Clock::now();
    std::unique_ptr<ConnectionHandler> handler_;
};

// What a listener lets in.
struct ListenerLimits {
    size_t connections = std::numeric_limits<size_t>::max();
    size_t perHost = std::numeric_limits<size_t>::max();
    // Written (as far as the socket takes it) to a connection turned away.
    std::string refusal;
    // For the log.
    std::string name;
};

class EventLoop {
public:
    using Accept = std::function<std::unique_ptr<ConnectionHandler>(Connection&)>;

    explicit EventLoop(ServerLog log = QuietLog());
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Listens on address:port (IPv4); false and a reason when it cannot.
    bool listen(const std::string& address, int port, Accept accept, std::string& error, ListenerLimits limits = {});
    // Calls onReadable on the loop's thread whenever fd has data.
    void watch(int fd, std::function<void()> onReadable);
    // Opens a connection to address:port (IPv4) without waiting for it; it is
    // counted with the listener on `listenerPort` and handled by what
    // `make` gives. A connection that fails closes like any other. False
    // and a reason when no attempt could start.
    // The connection leaves from `source` (an address of this machine; empty: any).
    bool connect(const std::string& address, int port, const std::string& source, int listenerPort, Accept make,
                 std::string& error);
    // Runs `work` on the loop's thread once `when` has come (a few ms late at most).
    void at(Clock::time_point when, std::function<void()> work);
    // The bytes that all connections' buffers (input held by the handlers,
    // output not yet taken) may hold together.
    void setBufferBudget(size_t bytes) { budget_ = bytes; }

    // Runs until stop().
    void run();
    // From any thread.
    void stop();

    size_t connectionCount() const { return connections_.size(); }
    size_t bufferedBytes() const { return buffered_; }

private:
    friend class Connection;
    struct Listener {
        int fd;
        int port;
        Accept accept;
        ListenerLimits limits;
        size_t count = 0;
        std::unordered_map<std::string, size_t> perHost;
        bool paused = false;
        Clock::time_point resumeAt;
    };
    struct Watched {
        int fd;
        std::function<void()> onReadable;
    };
    void acceptFrom(size_t index);
    bool admit(Listener& listener, int fd, const std::string& peer);
    bool acceptWithReserve(Listener& listener);
    void pause(Listener& listener, Clock::time_point now);
    void readFrom(Connection& connection);
    void writeTo(Connection& connection);
    void tick(Clock::time_point now);
    void resume();
    void settle();
    void enforceBudget();
    void erase(Connection& connection);
    // Runs a handler's step; a client whose request the server cannot find
    // memory for is dropped, the server goes on.
    template <typename Step>
    void guarded(Connection& connection, Step step);

    ServerLog log_;
    RepeatedLog noted_;  // refusals and faults: a line of a kind at most every ten seconds
    std::unique_ptr<EpollPoller> poller_;
    std::vector<Listener> listeners_;
    std::vector<Watched> watched_;
    std::multimap<Clock::time_point, std::function<void()>> timers_;
    void runTimers(Clock::time_point now);
    std::map<uint64_t, std::unique_ptr<Connection>> connections_;
    std::vector<Connection*> dirty_;
    std::vector<uint64_t> backlog_;
    uint64_t nextId_;
    int wakeRead_ = -1, wakeWrite_ = -1;
    int reserveFd_ = -1;
    Clock::time_point nextTick_;
    uint64_t tickedUpTo_ = 0;  // the id of the last connection ticked this second
    size_t budget_ = std::numeric_limits<size_t>::max();
    size_t buffered_ = 0;
};
