#pragma once
// A TCP relay to a Unix socket that the test can cut: it listens on
// address:port and passes every connection's bytes both ways to the socket
// at `target`. cut() closes every connection and refuses new ones until
// restore(), as a network between a server and its database that fails.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CuttableRelay {
public:
    CuttableRelay(const std::string& address, int port, const std::string& target);
    ~CuttableRelay();
    CuttableRelay(const CuttableRelay&) = delete;
    CuttableRelay& operator=(const CuttableRelay&) = delete;

    bool listening() const { return listener_ >= 0; }
    void cut();
    void restore();

private:
    void run();

    std::string target_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> cut_{false}, stopping_{false};
    std::mutex mutex_;
    std::vector<std::pair<int, int>> pairs_;  // client, server
    std::thread thread_;
};
