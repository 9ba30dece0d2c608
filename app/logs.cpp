// The debug log (debug page and Temp/clilog.txt) and the protocol log
// (Temp/client.log). Both files are opened and closed for every entry, so
// their content is complete at any moment; neither is ever truncated, and
// past 16 MiB each goes to ".1" and begins anew (platform/log_file.h), so a
// node that runs for months does not fill its disk.

#include "app/main_form.h"
#include "app/time_stamp.h"
#include "platform/log_file.h"

#include <cstdio>
#include <ctime>

namespace {
constexpr size_t kMaxLogLine = 4095;
constexpr int kMaxDebugListLines = 101;
}  // namespace

void TMainForm::LogDebug(const std::string& message) {
    std::string line = LogTimeStamp(std::time(nullptr)) + " " + message;
    if (line.size() > kMaxLogLine) line.resize(kMaxLogLine);

    if (!programFolder.empty()) AppendToLogFile(Path("Temp/clilog.txt"), line + "\n");
    if (debugListBox.Count() >= kMaxDebugListLines) debugListBox.Delete(0);
    debugListBox.Add(line);
    debugListBox.setItemIndex(debugListBox.Count() - 1);
    emit debugLogged(line);
}

void LogProtocol(const char* text) {
    if (!text || !MainForm) return;
    AppendToLogFile(MainForm->Path("Temp/client.log"), std::string(text) + "\n");
}
