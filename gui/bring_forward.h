#pragma once
// Shows the window, restored from the tray or the task bar, on top.

class QWidget;

void BringForward(QWidget* window);
