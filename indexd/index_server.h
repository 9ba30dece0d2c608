#pragma once
// The whole server: the store, the password workers, and the listeners for
// sessions, searches, probes and the web, on one event loop.

#include <memory>
#include <string>

#include "indexd/core/server_config.h"
#include "indexd/core/server_log.h"

class EventLoop;
class LoopMailbox;
class Network;
class NetworkAgent;
class PasswordWorker;
class Store;
class StoreCalls;
struct ServerState;

class IndexServer {
public:
    IndexServer(ServerConfig config, ServerLog log);
    ~IndexServer();
    IndexServer(const IndexServer&) = delete;
    IndexServer& operator=(const IndexServer&) = delete;

    // Opens the store and binds every port; false and a reason when it cannot.
    bool start(std::string& error);
    // Serves until stop().
    void run();
    // From any thread (a signal handler's thread, a test).
    void stop();

private:
    // The store's back end: the SQLite file, or PostgreSQL for a network.
    bool openStore(std::string& error);
    // A front end of a network: the link port, the agent, the network.
    bool joinNetwork(std::string& error);
    void confirmOnline();
    // Ends old requests and forgets old addresses, now and every while after.
    void startSweeping();
    void sweep();

    ServerConfig config_;
    ServerLog log_;
    std::unique_ptr<LoopMailbox> mailbox_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<StoreCalls> calls_;
    std::unique_ptr<Network> network_;
    std::unique_ptr<NetworkAgent> agent_;
    std::unique_ptr<PasswordWorker> passwords_;
    std::unique_ptr<ServerState> state_;
    std::unique_ptr<EventLoop> loop_;
};
