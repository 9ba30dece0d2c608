#pragma once
// Runs the program without a window: the same forms, commands on standard
// input, every debug-log line also on standard error. Returns the exit status.
int RunHeadless(int argc, char** argv);
