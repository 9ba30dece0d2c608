#pragma once
// Lines for a terminal: on a terminal whose locale is UTF-8, legacy 8-bit
// text (tags in Windows-1257) is shown as the window shows it; written to a
// file or pipe, the bytes stay as they are.

#include <cstdio>
#include <string>

// `text` followed by a line feed, then flushed.
void WriteTerminalLine(std::FILE* stream, const std::string& text);
// Whether `stream` is a terminal that takes UTF-8.
bool IsUtf8Terminal(std::FILE* stream);
