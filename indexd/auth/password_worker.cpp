#include "indexd/auth/password_worker.h"

#include <fcntl.h>
#include <sched.h>
#include <sodium.h>
#include <unistd.h>

#include <chrono>

#include "indexd/auth/argon2id.h"

namespace {
// A thread without a check for this long gives its hashing memory back.
constexpr auto kKeepMemory = std::chrono::seconds(60);
}  // namespace

int PasswordWorker::Cores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<int>(n) : 2;
}

PasswordWorker::Limits PasswordWorker::Interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}
PasswordWorker::Limits PasswordWorker::Moderate() {
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}
PasswordWorker::Limits PasswordWorker::Minimal() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordWorker::PasswordWorker(Limits limits, int threads, size_t maxQueued) : limits_(limits), maxQueued_(maxQueued) {
    if (sodium_init() < 0) std::abort();  // no safe way on without the library
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        readyRead_ = fds[0];
        readyWrite_ = fds[1];
    }
    if (threads <= 0) threads = Cores();
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

PasswordWorker::~PasswordWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    for (Job& job : queued_) sodium_memzero(job.password.data(), job.password.size());
    if (readyRead_ >= 0) ::close(readyRead_);
    if (readyWrite_ >= 0) ::close(readyWrite_);
}

bool PasswordWorker::hash(std::string password, Done done) {
    return submit({false, std::move(password), {}, std::move(done)});
}

bool PasswordWorker::verify(std::string password, std::string hash, Done done) {
    return submit({true, std::move(password), std::move(hash), std::move(done)});
}

bool PasswordWorker::submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (queued_.size() >= maxQueued_) {
            sodium_memzero(job.password.data(), job.password.size());
            return false;
        }
        queued_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void PasswordWorker::work() {
    HashMemory memory;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [this] { return stopping_ || !queued_.empty(); };
            if (!wake_.wait_for(lock, kKeepMemory, ready)) {
                memory.release();  // quiet: an idle server holds no hashing memory
                wake_.wait(lock, ready);
            }
            if (stopping_) return;
            job = std::move(queued_.front());
            queued_.pop_front();
        }
        if (job.verify) {
            job.ok = Argon2idVerify(job.hash, job.password, memory);
        } else {
            std::string out;
            job.ok = Argon2idHash(job.password, limits_.ops, limits_.memory, memory, out);
            if (job.ok) job.hash = std::move(out);
        }
        sodium_memzero(job.password.data(), job.password.size());
        {
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(job));
        }
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(readyWrite_, &byte, 1);
    }
}

void PasswordWorker::deliver() {
    char drain[256];
    while (::read(readyRead_, drain, sizeof drain) > 0) {
    }
    std::deque<Job> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(finished_);
    }
    for (Job& job : done) job.done(job.ok, job.hash);
}
