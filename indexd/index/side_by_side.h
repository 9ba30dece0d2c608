#pragma once
// Work that holds the loop for long (renumbering every list of ten million
// files) shared out among a few threads: [0, n) cut into ranges of about
// equal weight, each range on a thread of its own, all joined before this
// returns. The ranges must touch nothing in common.

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

template <class Weight, class Each>
void SideBySide(size_t n, Weight&& weight, Each&& each) {
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) total += weight(i);
    if (threads == 1 || total < (size_t(1) << 16)) return each(size_t{0}, n);
    std::vector<std::thread> running;
    size_t from = 0, sum = 0;
    for (size_t i = 0; i < n && running.size() + 1 < threads; ++i) {
        sum += weight(i);
        if (sum * threads >= total * (running.size() + 1)) {
            running.emplace_back([&each, from, to = i + 1] { each(from, to); });
            from = i + 1;
        }
    }
    each(from, n);
    for (std::thread& t : running) t.join();
}
