#include "indexd/net/epoll_poller.h"

#include <unistd.h>

#include <cerrno>

namespace {
constexpr size_t kEventsPerWait = 1024;
}

EpollPoller::EpollPoller() : fd_(::epoll_create1(EPOLL_CLOEXEC)), raw_(kEventsPerWait) {}

EpollPoller::~EpollPoller() {
    if (fd_ >= 0) ::close(fd_);
}

bool EpollPoller::add(int fd, uint32_t events, uint64_t token) {
    epoll_event e{};
    e.events = events;
    e.data.u64 = token;
    return ::epoll_ctl(fd_, EPOLL_CTL_ADD, fd, &e) == 0;
}

bool EpollPoller::change(int fd, uint32_t events, uint64_t token) {
    epoll_event e{};
    e.events = events;
    e.data.u64 = token;
    return ::epoll_ctl(fd_, EPOLL_CTL_MOD, fd, &e) == 0;
}

void EpollPoller::remove(int fd) {
    ::epoll_ctl(fd_, EPOLL_CTL_DEL, fd, nullptr);
}

const std::vector<EpollPoller::Ready>& EpollPoller::wait(int timeoutMs) {
    ready_.clear();
    const int n = ::epoll_wait(fd_, raw_.data(), static_cast<int>(raw_.size()), timeoutMs);
    for (int i = 0; i < n; ++i) ready_.push_back({raw_[i].data.u64, raw_[i].events});
    return ready_;
}
