// The window's tests run inside the window's own application object.
#include <QCoreApplication>
#include <memory>

#include "gui/gui_main.h"

std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv) {
    return MakeGuiApplication(argc, argv);
}
