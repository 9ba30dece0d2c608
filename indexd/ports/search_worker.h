#pragma once
// Searches off the event loop. A search of a big catalogue can take tens of
// milliseconds (far more on a busy machine); done on the loop, it would hold
// up every session's keep-alive and login. A thread of its own answers the
// searches one at a time, so their work together takes one core at most,
// in a fair order between addresses (fair_queue.h), and the answers come
// back to the loop through a pipe.
//
// What the searches read (the catalogue) is changed on the loop's thread
// only, and only while no search runs: change() does it at once when the
// worker is idle, and otherwise keeps the change until the running search
// ends (no new one starts meanwhile), so the loop never waits for a search.
// Changes run in the order they were asked for.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "indexd/limits/fair_queue.h"

class SearchWorker {
public:
    // The answer of a job, computed on the worker.
    using Job = std::function<std::string()>;
    // On the loop's thread: the answer, and the worker's time for it.
    using Done = std::function<void(std::string answer, double ms)>;

    SearchWorker();
    ~SearchWorker();
    SearchWorker(const SearchWorker&) = delete;
    SearchWorker& operator=(const SearchWorker&) = delete;

    // Readable when answers or kept changes wait for deliver().
    int readyFd() const { return readyRead_; }
    // Queues a job of an address (fairness is between addresses).
    void submit(const std::string& host, Job job, Done done);
    // Runs `change` on the loop's thread while no search runs (see above).
    void change(std::function<void()> change);
    // On the loop's thread: runs the kept changes, then the Done of the
    // jobs that finished.
    void deliver();

    size_t waiting() const;

private:
    struct Task {
        Job job;
        Done done;
    };
    struct Finished {
        Done done;
        std::string answer;
        double ms;
    };
    void work();
    void runChanges(std::vector<std::function<void()>>& changes);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    FairQueue<Task> queue_;
    std::deque<Finished> finished_;
    std::vector<std::function<void()>> kept_;  // changes waiting for the running search
    bool searching_ = false;                   // a job runs on the worker
    bool changing_ = false;                    // the loop changes what the jobs read
    bool stopping_ = false;
    int nested_ = 0;  // changes running on the loop (a change may ask for another)
    std::thread thread_;
    int readyRead_ = -1, readyWrite_ = -1;
};
