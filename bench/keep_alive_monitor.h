// What the index server's clients see of its loop while a benchmark goes
// on: a logged-in client that sends a keep-alive line every millisecond,
// and the spread of answer times.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "index_wire_client.h"

inline double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Spread {
    double median = 0, p99 = 0, max = 0;
};

inline Spread Of(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 99 / 100], v.back()};
}

inline std::string Shown(const Spread& s) {
    char text[96];
    std::snprintf(text, sizeof text, "median %.3f ms, p99 %.3f ms, max %.3f ms", s.median, s.p99, s.max);
    return text;
}

// Logs in as "monitor" from SourceAddress(from) and sends "250 VERSION"
// every millisecond, keeping the answer times by phase of the run (phase 0
// pauses the pings; phases 1 to 3 count).
class Monitor {
public:
    Monitor(const char* address, size_t from) : client_(address, 1500, static_cast<long>(from)) {
        client_.line();
        client_.send("230 USERDATA monitor:m@example.org:pw:Vilnius:1\n");
        if (client_.answer().rfind("USER OK", 0) != 0) std::abort();
        thread_ = std::thread([this] { run(); });
    }
    ~Monitor() {
        phase_ = kStop;
        thread_.join();
    }
    void phase(int p) { phase_ = p; }
    std::vector<double> times(int p) {
        std::lock_guard<std::mutex> lock(mutex_);
        return times_[static_cast<size_t>(p)];
    }

private:
    static constexpr int kStop = -1;
    void run() {
        for (int p; (p = phase_) != kStop;) {
            if (p == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const auto start = std::chrono::steady_clock::now();
            client_.send("250 VERSION\n");
            if (client_.line() != "203 011") std::abort();
            const double ms = Ms(std::chrono::steady_clock::now() - start);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                times_[static_cast<size_t>(p)].push_back(ms);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    IndexWireClient client_;
    std::thread thread_;
    std::atomic<int> phase_{0};
    std::mutex mutex_;
    std::vector<double> times_[4];
};
