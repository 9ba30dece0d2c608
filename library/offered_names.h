#pragma once
// Which found files can be offered to others. A file travels by its name
// through lines that split on "|" (the list sent to the index server and its
// archive) and on ":" (the upload and download lists), and that end at a
// carriage return or a line feed; a name holding one of those would reach
// the requester's side cut in pieces, and no request for it could ever be
// served. Such files are left out of the shared-file list, each with a
// debug line, and counted for the user.

#include <string>

// Why `name` in `folder` cannot be offered, or empty when it can. The folder
// travels in the archive lines, so it may hold neither "|" nor a line end.
std::string WhyNotOffered(const std::string& name, const std::string& folder);

// The scan's closing status: "Viso siulomu bylu: N", and how many files were
// left out for their name when there were any.
std::string SharedCountText(int offered, int leftOut);
