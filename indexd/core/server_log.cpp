#include "indexd/core/server_log.h"

#include <cstdio>

#include "indexd/core/file_log.h"

ServerLog StderrLog() {
    return [](const std::string& line) { std::fputs(StampedLogLine(line).c_str(), stderr); };
}

ServerLog QuietLog() {
    return [](const std::string&) {};
}
