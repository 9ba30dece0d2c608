#include "gui/bring_forward.h"

#include <QWidget>

void BringForward(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}
