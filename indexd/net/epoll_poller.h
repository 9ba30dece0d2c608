#pragma once
// A thin wrapper of one epoll instance: descriptors with a token each, the
// events asked for, and a wait that fills a reusable list of ready tokens.
// Level-triggered, so whatever a turn leaves unread is reported again.

#include <sys/epoll.h>

#include <cstdint>
#include <vector>

class EpollPoller {
public:
    EpollPoller();
    ~EpollPoller();
    EpollPoller(const EpollPoller&) = delete;
    EpollPoller& operator=(const EpollPoller&) = delete;

    bool ok() const { return fd_ >= 0; }
    // events: EPOLLIN and/or EPOLLOUT (errors and hang-ups always come).
    bool add(int fd, uint32_t events, uint64_t token);
    bool change(int fd, uint32_t events, uint64_t token);
    void remove(int fd);

    struct Ready {
        uint64_t token;
        uint32_t events;
    };
    // Waits up to timeoutMs (-1: no limit); the descriptors that are ready.
    const std::vector<Ready>& wait(int timeoutMs);

private:
    int fd_ = -1;
    std::vector<epoll_event> raw_;
    std::vector<Ready> ready_;
};
