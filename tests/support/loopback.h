#pragma once
// A loopback address of the running test's own (127.x.y.z). The index
// server's ports are fixed, and ctest runs tests side by side, so every test
// that listens on a fixed port does it on its own address.

#include <string>

// Derived from the current test's suite and name and the process, plus `salt` when one test
// needs several addresses. Never 127.0.0.1.
std::string TestLoopbackAddress(int salt = 0);
