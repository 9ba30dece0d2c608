#pragma once
// The server's log: one line per event, to standard error by default. Tests
// collect the lines instead.

#include <functional>
#include <string>

using ServerLog = std::function<void(const std::string& line)>;

// Writes "HH:MM:SS indexd: line" to standard error.
ServerLog StderrLog();
// Discards everything.
ServerLog QuietLog();
