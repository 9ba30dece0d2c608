#pragma once
// Work handed to the event loop's thread from other threads (the database
// workers, the network's agent): posted from anywhere, run on the loop when
// its descriptor turns readable.

#include <functional>
#include <mutex>
#include <vector>

class LoopMailbox {
public:
    LoopMailbox();
    ~LoopMailbox();
    LoopMailbox(const LoopMailbox&) = delete;
    LoopMailbox& operator=(const LoopMailbox&) = delete;

    // Readable while posted work waits for deliver().
    int readyFd() const { return fd_; }
    // From any thread.
    void post(std::function<void()> work);
    // On the loop's thread: runs what was posted, in order.
    void deliver();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    int fd_ = -1;
};
