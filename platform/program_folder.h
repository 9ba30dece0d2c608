#pragma once
#include <string>

// The current directory, absolute, without a trailing slash ("/" at the root).
std::string GetCurrentFolder();

// The program folder followed by a path below it: "/" + rest, with a root
// folder of "/" giving "//rest", which the file system reads as "/rest".
std::string ProgramPath(const std::string& folder, const std::string& rest);
