#include "library/scan_scheduler.h"

#include <algorithm>

ScanScheduler::ScanScheduler() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

ScanScheduler::Handle ScanScheduler::Schedule(TurnTaker* node, Step step, std::chrono::milliseconds delay) {
    const bool first = queue_.empty() || Clock::now() + delay < queue_.begin()->first;
    Handle handle = queue_.emplace(Clock::now() + delay, Task{node, step});
    if (first && !ticking_) Rearm();
    return handle;
}

ScanScheduler::Handle ScanScheduler::Resume(TurnTaker* node, Step step) {
    // Nothing in the queue is due before now, so the front is its place.
    const Clock::time_point due = queue_.empty() ? Clock::now() : std::min(Clock::now(), queue_.begin()->first);
    Handle handle = queue_.emplace_hint(queue_.begin(), due, Task{node, step});
    if (!ticking_) Rearm();
    return handle;
}

void ScanScheduler::Cancel(Handle handle) {
    const bool first = handle == queue_.begin();
    queue_.erase(handle);
    if (first && !ticking_) Rearm();
}

void ScanScheduler::Tick() {
    ticking_ = true;
    const Clock::time_point deadline = Clock::now() + kSlice;
    while (!queue_.empty()) {
        const auto front = queue_.begin();
        const Clock::time_point now = Clock::now();
        if (front->first > now || now >= deadline) break;
        const Task task = front->second;
        queue_.erase(front);
        task.node->TakeTurn(task.step, deadline);
    }
    ticking_ = false;
    Rearm();
}

void ScanScheduler::Rearm() {
    if (queue_.empty()) {
        timer_.stop();
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(queue_.begin()->first - Clock::now());
    timer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}
