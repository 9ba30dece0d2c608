#pragma once
#include <string>
#include <vector>

// Starts a program with an argument vector, never through a shell, looking it
// up on PATH when it has no slash. True when the process was started.
bool StartProcess(const std::vector<std::string>& argv);
