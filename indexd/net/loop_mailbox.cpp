#include "indexd/net/loop_mailbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

LoopMailbox::LoopMailbox() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

LoopMailbox::~LoopMailbox() {
    if (fd_ >= 0) ::close(fd_);
}

void LoopMailbox::post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(work));
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

void LoopMailbox::deliver() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(fd_, &count, sizeof count);
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work.swap(posted_);
    }
    for (auto& w : work) w();
}
