#include "indexd/ports/search_worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <new>

SearchWorker::SearchWorker() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        readyRead_ = fds[0];
        readyWrite_ = fds[1];
    }
    thread_ = std::thread([this] { work(); });
}

SearchWorker::~SearchWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    if (readyRead_ >= 0) ::close(readyRead_);
    if (readyWrite_ >= 0) ::close(readyWrite_);
}

size_t SearchWorker::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void SearchWorker::submit(const std::string& host, Job job, Done done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push(host, Task{std::move(job), std::move(done)});
    }
    wake_.notify_one();
}

void SearchWorker::change(std::function<void()> change) {
    if (nested_ > 0) {  // the worker is held already
        change();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (searching_ || !kept_.empty()) {
            kept_.push_back(std::move(change));
            return;
        }
        changing_ = true;
    }
    std::vector<std::function<void()>> one;
    one.push_back(std::move(change));
    runChanges(one);
}

void SearchWorker::runChanges(std::vector<std::function<void()>>& changes) {
    // changing_ is set: the worker starts nothing until it is cleared. A
    // change that runs out of memory is given up; the others still run.
    ++nested_;
    for (auto& c : changes) {
        try {
            c();
        } catch (const std::bad_alloc&) {
        }
    }
    --nested_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        changing_ = false;
    }
    wake_.notify_one();
}

void SearchWorker::deliver() {
    char drain[64];
    while (::read(readyRead_, drain, sizeof drain) > 0) {
    }
    std::deque<Finished> finished;
    std::vector<std::function<void()>> changes;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished.swap(finished_);
        if (!searching_ && !kept_.empty()) {
            changes.swap(kept_);
            changing_ = true;
        }
    }
    if (!changes.empty()) runChanges(changes);
    for (Finished& f : finished) {
        try {
            f.done(std::move(f.answer), f.ms);
        } catch (const std::bad_alloc&) {
            try {
                f.done(std::string(), f.ms);  // an empty answer: the handler sends no results
            } catch (const std::bad_alloc&) {
            }
        }
    }
}

void SearchWorker::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || (!changing_ && kept_.empty() && !queue_.empty()); });
        if (stopping_) return;
        auto next = queue_.pop(FairQueue<Task>::Clock::now());
        searching_ = true;
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        std::string answer;
        try {
            answer = next->second.job();
        } catch (const std::exception&) {
            answer.clear();  // an answer that could not be made is an empty one
        }
        const auto end = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        lock.lock();
        searching_ = false;
        queue_.spent(next->first, ms, end);
        finished_.push_back({std::move(next->second.done), std::move(answer), ms});
        const char byte = 0;
        [[maybe_unused]] ssize_t n = ::write(readyWrite_, &byte, 1);
    }
}
