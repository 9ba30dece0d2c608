#pragma once
// The window is a program of its own, sondrel-window, so that `sondrel`
// itself needs nothing but the core's libraries: a node box runs
// `sondrel --headless` without Qt Widgets or the web engine installed.

// Replaces this process with the window, passing the same arguments; returns
// (with a message on standard error and status 2) only when the window is
// not there or cannot start.
int RunWindowProgram(int argc, char** argv);
