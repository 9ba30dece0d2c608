// The debug log (debug page and Temp/clilog.txt) and the protocol log
// (Temp/client.log). Both files are opened and closed for every entry, so
// their content is complete at any moment; neither is ever truncated.

#include "app/main_form.h"
#include "app/time_stamp.h"

#include <cstdio>
#include <ctime>

namespace {
constexpr size_t kMaxLogLine = 4095;
constexpr int kMaxDebugListLines = 101;
}  // namespace

void TMainForm::LogDebug(const std::string& message) {
    std::string line = LogTimeStamp(std::time(nullptr)) + " " + message;
    if (line.size() > kMaxLogLine) line.resize(kMaxLogLine);

    if (!programFolder.empty()) {
        if (std::FILE* f = std::fopen(Path("Temp/clilog.txt").c_str(), "a")) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
    if (debugListBox.Count() >= kMaxDebugListLines) debugListBox.Delete(0);
    debugListBox.Add(line);
    debugListBox.setItemIndex(debugListBox.Count() - 1);
    emit debugLogged(line);
}

void LogProtocol(const char* text) {
    if (!text || !MainForm) return;
    if (std::FILE* f = std::fopen(MainForm->Path("Temp/client.log").c_str(), "a")) {
        std::fputs(text, f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}
