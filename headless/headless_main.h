#pragma once
// Runs the program without a window: the same forms, commands on standard
// input (and on the control socket at `controlPath` when not empty), every
// debug-log line also on standard error. Returns the exit status
// (NodeExit in headless/connect_retry.h).
#include <string>

int RunHeadless(int argc, char** argv, const std::string& controlPath = {});
