#include "indexd/store/store_calls.h"

void InlineStoreCalls::run(Work work, Done done) {
    work(store_);
    done(store_.reachable());
}

WorkerStoreCalls::WorkerStoreCalls(std::vector<std::unique_ptr<Store>> stores, Post post)
    : stores_(std::move(stores)), post_(std::move(post)) {
    for (auto& store : stores_) threads_.emplace_back([this, s = store.get()] { serve(*s); });
}

WorkerStoreCalls::~WorkerStoreCalls() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerStoreCalls::run(Work work, Done done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queued_.size() < kMaxQueued) {
            queued_.push_back({std::move(work), std::move(done)});
            wake_.notify_one();
            return;
        }
    }
    post_([done = std::move(done)] { done(false); });
}

void WorkerStoreCalls::serve(Store& store) {
    for (;;) {
        Call call;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            if (stopping_) return;
            call = std::move(queued_.front());
            queued_.pop_front();
        }
        store.beginCall();
        call.work(store);
        const bool reachable = store.reachable();
        post_([done = std::move(call.done), reachable] { done(reachable); });
    }
}
