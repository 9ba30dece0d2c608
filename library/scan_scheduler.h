#pragma once
// One timer serves the whole directory walk: every directory that waits to be
// listed or to be checked for completion is an entry (due time, node, step),
// and one tick runs the due steps until its time slice is used up. Thousands
// of directories discovered at once thus cost no timers of their own, and the
// event loop is never held for long.

#include <QTimer>
#include <chrono>
#include <map>

class ScanScheduler {
public:
    using Clock = std::chrono::steady_clock;
    enum class Step { ScanDirectory, CheckDone };
    // What an entry runs when it is due. The scheduler knows its entries by
    // this alone, so it serves the walk without knowing what a directory is.
    class TurnTaker {
    public:
        // `deadline` ends the time slice of the tick.
        virtual void TakeTurn(Step step, Clock::time_point deadline) = 0;

    protected:
        ~TurnTaker() = default;
    };
    struct Task {
        TurnTaker* node;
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
    Handle Schedule(TurnTaker* node, Step step, std::chrono::milliseconds delay);
    // A step that ran out of time goes on before anything else that is due.
    Handle Resume(TurnTaker* node, Step step);
    void Cancel(Handle handle);
    bool Empty() const { return queue_.empty(); }

private:
    void Tick();
    void Rearm();

    QTimer timer_;
    Queue queue_;
    bool ticking_ = false;
};
