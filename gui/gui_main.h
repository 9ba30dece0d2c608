#pragma once
// The desktop front end's start: the application object and the window.

#include <QApplication>
#include <memory>

// The application object of the window: handler exceptions reach the debug
// log; set up as the embedded browser needs it.
std::unique_ptr<QApplication> MakeGuiApplication(int& argc, char** argv);

// Runs the desktop window; returns the exit status.
int RunGui(int argc, char** argv);
