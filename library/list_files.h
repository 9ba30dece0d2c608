#pragma once
// The shared-file list's own text files (Temp/mymp3.dat, Temp/mymp3.que):
// lines of "|"-separated values that the index server reads, so they end with
// CR LF, the last one too.

#include <string>
#include <vector>

#include "components/list_view.h"

// Carriage returns and line feeds become spaces, then trailing spaces go.
void CleanField(std::string& value);
// The nine values of a row in column order, each cleaned, "NULL" when empty
// (the reader drops empty fields), each followed by "|". Nothing is escaped.
std::string RowFields(const TListItem& item);
// "230 POST|" and the row's nine values: one line of the archive.
std::string ArchiveLine(const TListItem& item);

// Writes the lines, each ended by CR LF, replacing the file whole (see
// SavedFile). Throws std::runtime_error, the old file kept, when the new one
// cannot be written.
void WriteListFile(const std::string& path, const std::vector<std::string>& lines);
// Reads the lines of a file; a CR, an LF or the pair ends a line. Throws
// std::runtime_error when the file cannot be read.
void ReadListFile(const std::string& path, std::vector<std::string>& lines);
