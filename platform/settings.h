#pragma once
#include <string>

// A setting from the environment, or its built-in default.
std::string Setting(const char* name, const char* fallback);
