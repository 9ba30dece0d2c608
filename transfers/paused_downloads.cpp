#include "transfers/paused_downloads.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "platform/saved_file.h"

namespace {

// More would be no list of paused downloads: a download slot holds one each.
constexpr size_t kMaxLines = 1000;
constexpr size_t kLineLimit = 1024;

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return lines;
    std::string line;
    while (lines.size() < kMaxLines && ReadTextLine(f, line, kLineLimit))
        if (!line.empty()) lines.push_back(line);
    std::fclose(f);
    return lines;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines, std::string& error) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return SavedFile::Save(path, text, error);
}

}  // namespace

std::string TPausedDownloads::Key(const std::string& user, const std::string& file, const std::string& size) {
    return user + "|" + file + "|" + size;
}

bool TPausedDownloads::contains(const std::string& user, const std::string& file, const std::string& size) const {
    const std::vector<std::string> lines = ReadLines(path_());
    return std::find(lines.begin(), lines.end(), Key(user, file, size)) != lines.end();
}

bool TPausedDownloads::add(const std::string& user, const std::string& file, const std::string& size,
                           std::string& error) {
    std::vector<std::string> lines = ReadLines(path_());
    const std::string key = Key(user, file, size);
    if (std::find(lines.begin(), lines.end(), key) != lines.end()) return true;
    lines.push_back(key);
    return WriteLines(path_(), lines, error);
}

bool TPausedDownloads::remove(const std::string& user, const std::string& file, const std::string& size,
                              std::string& error) {
    std::vector<std::string> lines = ReadLines(path_());
    const auto gone = std::remove(lines.begin(), lines.end(), Key(user, file, size));
    if (gone == lines.end()) return true;
    lines.erase(gone, lines.end());
    return WriteLines(path_(), lines, error);
}
