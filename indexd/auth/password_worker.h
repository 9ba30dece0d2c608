#pragma once
// Password hashing off the event loop. A slow hash (Argon2id, argon2id.h)
// takes tens of milliseconds and much memory on purpose; worker threads do
// it, one per core by default, each in memory of its own that it keeps
// while checks come (given back after a quiet minute), and the results come
// back to the loop through a pipe, so a burst of logins never stalls the
// other clients.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PasswordWorker {
public:
    struct Limits {
        unsigned long long ops;
        size_t memory;
    };
    // libsodium's interactive limits (the default), moderate ones, and the
    // smallest it allows (for tests and benchmarks only).
    static Limits Interactive();
    static Limits Moderate();
    static Limits Minimal();

    // Checks waiting beyond this many are refused at once (the caller asks
    // the client to come back later).
    static constexpr size_t kMaxQueued = 256;

    // ok: hashing succeeded / the password matched. hash: the new hash.
    using Done = std::function<void(bool ok, const std::string& hash)>;

    // threads <= 0: one per core this process may run on.
    PasswordWorker(Limits limits, int threads, size_t maxQueued = kMaxQueued);
    static int Cores();
    ~PasswordWorker();
    PasswordWorker(const PasswordWorker&) = delete;
    PasswordWorker& operator=(const PasswordWorker&) = delete;

    // Readable when results wait for deliver().
    int readyFd() const { return readyRead_; }
    // False when too many are waiting; done is then never called.
    bool hash(std::string password, Done done);
    bool verify(std::string password, std::string hash, Done done);
    // On the loop's thread: runs the callbacks of finished jobs.
    void deliver();

private:
    struct Job {
        bool verify;
        std::string password, hash;
        Done done;
        bool ok = false;
    };
    bool submit(Job job);
    void work();

    Limits limits_;
    size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queued_, finished_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    int readyRead_ = -1, readyWrite_ = -1;
};
