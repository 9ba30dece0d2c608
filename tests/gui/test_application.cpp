// The window's tests run inside the window's own application object, off
// screen unless told otherwise: ctest lists the tests by running the program
// at build time, where no display need exist. The chat page's browser
// refuses to start as root inside its sandbox; tests run it without.
#include <QCoreApplication>
#include <memory>

#include "gui/gui_main.h"

std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return MakeGuiApplication(argc, argv);
}
