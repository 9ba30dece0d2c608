#include "indexd/core/server_log.h"

#include <cstdio>
#include <ctime>

ServerLog StderrLog() {
    return [](const std::string& line) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[16];
        std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
        std::fprintf(stderr, "%s indexd: %s\n", stamp, line.c_str());
    };
}

ServerLog QuietLog() {
    return [](const std::string&) {};
}
