#pragma once
// How the event loop reaches the store without waiting on it. A SQLite file
// answers in microseconds and is called in place; a database across the
// network is called from worker threads, each with its own connection, and
// the answer comes back to the loop's thread later. Callers write one form
// for both: the work, then what to do with its result.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "indexd/store/store.h"

class StoreCalls {
public:
    using Work = std::function<void(Store&)>;
    // reachable: the store was there for every call of the work.
    using Done = std::function<void(bool reachable)>;

    virtual ~StoreCalls() = default;
    // Runs work(store) and then done on the loop's thread (at once, or later).
    virtual void run(Work work, Done done) = 0;

    // The same with a result handed from the work to the answer.
    template <typename Result>
    void ask(std::function<Result(Store&)> work, std::function<void(bool reachable, Result&)> done) {
        auto result = std::make_shared<Result>();
        run([result, work = std::move(work)](Store& s) { *result = work(s); },
            [result, done = std::move(done)](bool reachable) { done(reachable, *result); });
    }
};

// Every call made in place, on the caller's thread.
class InlineStoreCalls : public StoreCalls {
public:
    explicit InlineStoreCalls(Store& store) : store_(store) {}
    void run(Work work, Done done) override;

private:
    Store& store_;
};

// Calls made by worker threads, one store (connection) each; their answers
// are handed to `post`, which runs them on the loop's thread.
class WorkerStoreCalls : public StoreCalls {
public:
    using Post = std::function<void(std::function<void()>)>;
    // Calls waiting beyond this many are answered at once as unreachable.
    static constexpr size_t kMaxQueued = 8192;

    WorkerStoreCalls(std::vector<std::unique_ptr<Store>> stores, Post post);
    ~WorkerStoreCalls() override;
    void run(Work work, Done done) override;

private:
    struct Call {
        Work work;
        Done done;
    };
    void serve(Store& store);

    std::vector<std::unique_ptr<Store>> stores_;
    Post post_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Call> queued_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
