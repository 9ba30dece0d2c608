// Every test program runs its tests inside an application object, so that
// timers and sockets work; the window's tests replace it with a QApplication.

#include "app/application.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

__attribute__((weak)) std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv) {
    return std::make_unique<TApplication<QCoreApplication>>(argc, argv);
}

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    // No display in the tests unless one is given; WebEngine refuses to start
    // as root (as the tests run) without this, and only the tests set it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // No test walks the machine's own disks: the library's start-up scan
    // finds no drives unless a test names some.
    setenv("SONDREL_DRIVES", "", 0);
    // The tag reader is the default one unless a test chooses the full one.
    unsetenv("SONDREL_TAGS");
    ::testing::InitGoogleTest(&argc, argv);
    auto app = MakeTestApplication(argc, argv);
    return RUN_ALL_TESTS();
}
