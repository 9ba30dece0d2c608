#include "headless/log_lines.h"

#include "headless/terminal_text.h"

namespace {
constexpr size_t kStampLength = 25;  // the 24-character time stamp and a blank
}  // namespace

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        const size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) return lines;
        from = end + 1;
    }
}

void WriteDebugEntry(std::FILE* stream, const std::string& entry) {
    if (entry.find('\n') == std::string::npos || entry.size() < kStampLength) {
        WriteTerminalLine(stream, entry);
        return;
    }
    const std::string stamp = entry.substr(0, kStampLength);
    for (const std::string& line : TextLines(entry.substr(kStampLength))) WriteTerminalLine(stream, stamp + line);
}
