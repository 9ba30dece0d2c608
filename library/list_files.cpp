#include "library/list_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/saved_file.h"

void CleanField(std::string& value) {
    for (char& c : value)
        if (c == '\r' || c == '\n') c = ' ';
    const size_t end = value.find_last_not_of(' ');
    value.resize(end == std::string::npos ? 0 : end + 1);
}

std::string RowFields(const TListItem& item) {
    std::string out;
    for (int column = 0; column < 9; ++column) {
        std::string value = column == 0 ? item.caption : item.subItem(column - 1);
        CleanField(value);
        out += value.empty() ? "NULL" : value;
        out += '|';
    }
    return out;
}

std::string ArchiveLine(const TListItem& item) {
    return "230 POST|" + RowFields(item);
}

void WriteListFile(const std::string& path, const std::vector<std::string>& lines) {
    SavedFile file(path);
    for (const std::string& line : lines)
        if (!file.write(line) || !file.write("\r\n", 2)) break;
    if (!file.commit()) throw std::runtime_error(file.error());
}

void ReadListFile(const std::string& path, std::vector<std::string>& lines) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("Cannot open file " + path + ". " + std::strerror(errno));
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) throw std::runtime_error("Cannot read file " + path);

    lines.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text, start, end - start);
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}
