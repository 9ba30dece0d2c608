#pragma once
// One timer serves the whole directory walk: every directory that waits to be
// listed or to be checked for completion is an entry (due time, node, step),
// and one tick runs the due steps until its time slice is used up. Thousands
// of directories discovered at once thus cost no timers of their own, and the
// event loop is never held for long.

#include <QTimer>
#include <chrono>
#include <map>

class FsNode;

class ScanScheduler {
public:
    using Clock = std::chrono::steady_clock;
    enum class Step { ScanDirectory, CheckDone };
    struct Task {
        FsNode* node;
        Step step;
    };
    using Queue = std::multimap<Clock::time_point, Task>;
    using Handle = Queue::iterator;

    // How long one tick may run steps before it lets the event loop go on.
    static constexpr std::chrono::milliseconds kSlice{20};

    ScanScheduler();
    ScanScheduler(const ScanScheduler&) = delete;
    ScanScheduler& operator=(const ScanScheduler&) = delete;

    // The node's step runs `delay` from now (after steps due earlier).
    Handle Schedule(FsNode* node, Step step, std::chrono::milliseconds delay);
    // A step that ran out of time goes on before anything else that is due.
    Handle Resume(FsNode* node, Step step);
    void Cancel(Handle handle);
    bool Empty() const { return queue_.empty(); }

private:
    void Tick();
    void Rearm();

    QTimer timer_;
    Queue queue_;
    bool ticking_ = false;
};
