#pragma once
// An index server of the test's own, run in a thread on a loopback address
// of the test's own, with a database file in the test's sandbox.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "indexd/index_server.h"

class RunningIndexServer {
public:
    // Minimal password hashing and no limit on registrations from one
    // address unless the change says otherwise: the tests check what is
    // stored, not how long it takes.
    RunningIndexServer(const std::string& address, const std::string& database,
                       const std::function<void(ServerConfig&)>& change = {});
    ~RunningIndexServer();

    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    const ServerConfig& config() const { return config_; }
    // Stops it and waits (a restart builds a new one on the same file).
    void stop();

    std::vector<std::string> log() const;
    bool logged(const std::string& text) const;

private:
    ServerConfig config_;
    std::unique_ptr<IndexServer> server_;
    std::thread thread_;
    bool started_ = false;
    std::string error_;
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
};
