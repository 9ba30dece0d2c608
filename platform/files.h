#pragma once
// File services the program relies on beyond the C runtime's streams.

#include <cstdint>
#include <cstdio>
#include <string>

// Opens a regular file for reading: never through a symbolic link, and never
// a pipe, device or directory (refused without waiting). Returns a
// descriptor, or -1.
int OpenRegularFile(const std::string& path);
// True when something other than a regular file stands at `path` (a link,
// a pipe, a directory ...); false when it is a regular file or nothing.
bool IsOtherThanRegularFile(const std::string& path);
// OpenRegularFile, held so that nobody else holds it meanwhile: fails while
// another process holds a lock on it, and locks it until closed.
int OpenExclusive(const std::string& path);
void CloseExclusive(int fd);
// The size of an open file in bytes, or -1.
std::int64_t FileSizeOf(int fd);

// Renames `from` to `to` only when `to` does not exist; never replaces a file.
bool RenameNoReplace(const std::string& from, const std::string& to);

bool FileExists(const std::string& path);

// Text files: reads the next line into `line`, dropping its "\n" and a "\r"
// before it. At most `limit` bytes make one line: a longer line is read in
// pieces, as a fixed line buffer would. False at the end of the file.
bool ReadTextLine(std::FILE* f, std::string& line, size_t limit);
