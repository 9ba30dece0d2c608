// The index server's event loop: its once-a-second look at every
// connection (time limits) reaches each one, about once a second, and is
// spread over the second, so that thousands of connections do not stall
// one turn of the loop.

#include "indexd/net/event_loop.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "support/loopback.h"

namespace {

// When each connection was ticked, by the order it was accepted in.
struct TickLog {
    std::mutex mutex;
    std::vector<std::vector<Clock::time_point>> ticks;
};

class TickCounter : public ConnectionHandler {
public:
    TickCounter(TickLog& log, size_t index) : log_(log), index_(index) {}
    void onInput(std::string_view) override {}
    void onTick(Clock::time_point now) override {
        std::lock_guard<std::mutex> lock(log_.mutex);
        log_.ticks[index_].push_back(now);
    }

private:
    TickLog& log_;
    size_t index_;
};

int Connect(const std::string& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TEST(EventLoopTicks, EveryConnectionIsLookedAtAboutOnceASecondInTurnsSpreadOverIt) {
    constexpr size_t kConnections = 300;
    const std::string address = TestLoopbackAddress();
    TickLog log;
    log.ticks.resize(kConnections);
    size_t accepted = 0;
    EventLoop loop;
    std::string error;
    ASSERT_TRUE(loop.listen(
        address, 1500,
        [&](Connection&) -> std::unique_ptr<ConnectionHandler> {
            if (accepted >= kConnections) return nullptr;
            return std::make_unique<TickCounter>(log, accepted++);
        },
        error))
        << error;
    std::thread runner([&] { loop.run(); });
    std::vector<int> clients;
    for (size_t i = 0; i < kConnections; ++i) clients.push_back(Connect(address, 1500));

    // Until every connection has had two looks (a generous bound).
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    auto everyoneTicked = [&](size_t times) {
        std::lock_guard<std::mutex> lock(log.mutex);
        for (const auto& t : log.ticks)
            if (t.size() < times) return false;
        return true;
    };
    while (!everyoneTicked(2) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    loop.stop();
    runner.join();
    for (int fd : clients) ::close(fd);

    ASSERT_TRUE(everyoneTicked(2));
    std::set<Clock::time_point> moments;
    for (const auto& t : log.ticks) {
        // The second look comes a round later, not in the same one.
        for (size_t i = 1; i < t.size(); ++i) EXPECT_GE(t[i] - t[i - 1], std::chrono::milliseconds(500));
        moments.insert(t[1]);  // the first full round: everyone was in by then
    }
    // One round reaches the connections at several moments, not all in one turn.
    EXPECT_GE(moments.size(), 5u);
}
