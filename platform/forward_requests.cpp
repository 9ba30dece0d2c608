#include "platform/forward_requests.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace {

int forwardPipe[2] = {-1, -1};

void OnForwardSignal(int) {
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(forwardPipe[1], &c, 1);
    errno = saved;
}

}  // namespace

TForwardRequests::TForwardRequests(QObject* parent) : QObject(parent) {
    if (forwardPipe[0] < 0 && ::pipe2(forwardPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(forwardPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char drained[16];
        while (::read(forwardPipe[0], drained, sizeof drained) > 0) {
        }
        emit forwardRequested();
    });
    struct sigaction sa {};
    sa.sa_handler = OnForwardSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
}

TForwardRequests::~TForwardRequests() {
    // Further requests are ignored rather than ending the program.
    signal(SIGUSR1, SIG_IGN);
}
