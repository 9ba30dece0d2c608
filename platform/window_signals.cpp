#include "platform/window_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

int signalPipe[2] = {-1, -1};

void OnWindowSignal(int sig) {
    const int saved = errno;
    const char c = static_cast<char>(sig);
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
    errno = saved;
}

constexpr int kSignals[] = {SIGUSR1, SIGTERM, SIGINT, SIGHUP};

}  // namespace

TWindowSignals::TWindowSignals(QObject* parent) : QObject(parent) {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char c;
        while (::read(signalPipe[0], &c, 1) == 1) {
            if (c == SIGUSR1)
                emit forwardRequested();
            else
                emit endRequested();
        }
    });
    struct sigaction sa {};
    sa.sa_handler = OnWindowSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
}

TWindowSignals::~TWindowSignals() {
    // Past the loop, a request to come forward is ignored and an end is the default one.
    std::signal(SIGUSR1, SIG_IGN);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, SIG_DFL);
}
