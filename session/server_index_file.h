#pragma once
// The server index as saved in Temp/servlist.txt: groups of three lines
// (name, city, address); reading ends at the end of the file, at an
// incomplete group, or at the first group whose address has no ".".

#include <optional>
#include <string>
#include <vector>

struct ServerIndexRow {
    std::string name, city, address;
};

// The rows of the file, or nothing when it cannot be opened.
std::optional<std::vector<ServerIndexRow>> ReadServerIndex(const std::string& path);
