#pragma once
// Runs the desktop window; returns the exit status.
int RunGui(int argc, char** argv);
