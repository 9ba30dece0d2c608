#pragma once
// Appending to the program's log files while keeping each bounded: once a
// file has reached the limit (16 MiB) it is renamed with ".1" added,
// replacing an older ".1", and a new file begins. The file is opened and
// closed for every entry, so its content is complete at any moment and a
// log rotator that moves it away is followed with the next entry.

#include <sys/types.h>

#include <cstddef>
#include <string>

inline constexpr off_t kLogFileLimit = off_t{16} << 20;

// Appends the bytes as they are (the caller adds the line end); false when
// the file cannot be opened or written. Failures are the caller's to ignore.
bool AppendToLogFile(const std::string& path, const char* bytes, size_t length, off_t limit = kLogFileLimit);
bool AppendToLogFile(const std::string& path, const std::string& text, off_t limit = kLogFileLimit);
