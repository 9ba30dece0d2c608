#include "session/server_index_file.h"

#include <cstdio>

#include "platform/files.h"

namespace {

constexpr size_t kIndexLineSize = 1023;

// One line of the index, without its line end (a CR of a CR LF file
// included: it would end up in the address and break the connection).
bool ReadIndexLine(std::FILE* f, std::string& line) {
    if (!ReadTextLine(f, line, kIndexLineSize)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

std::optional<std::vector<ServerIndexRow>> ReadServerIndex(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rt");
    if (!f) return std::nullopt;
    std::vector<ServerIndexRow> rows;
    ServerIndexRow row;
    while (ReadIndexLine(f, row.name) && ReadIndexLine(f, row.city) && ReadIndexLine(f, row.address)) {
        if (row.address.find('.') == std::string::npos) break;
        rows.push_back(row);
    }
    std::fclose(f);
    return rows;
}
