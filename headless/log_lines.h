#pragma once
// Texts of several lines in a log made of one line per entry: every text
// line becomes a line of its own, none without its stamp.

#include <cstdio>
#include <string>
#include <vector>

// The lines of `text`, split at line feeds, a carriage return before one
// dropped. An empty text is one empty line.
std::vector<std::string> TextLines(const std::string& text);

// A debug-log entry ("Www Mmm dd hh:mm:ss yyyy message") as terminal lines:
// each line of the message after the entry's stamp.
void WriteDebugEntry(std::FILE* stream, const std::string& entry);
