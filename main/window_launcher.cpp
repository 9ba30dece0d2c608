#include "main/window_launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef SONDREL_WINDOW_FROM_BIN
#define SONDREL_WINDOW_FROM_BIN "../libexec/sondrel"
#endif

namespace {

namespace fs = std::filesystem;

// Beside this executable (the build tree), or where an installation puts it
// relative to the folder of this executable.
fs::path FindWindowProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path folder = self.parent_path();
    for (const fs::path& candidate : {folder / "sondrel-window", folder / SONDREL_WINDOW_FROM_BIN / "sondrel-window"}) {
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

int RunWindowProgram(int argc, char** argv) {
    (void)argc;
    const fs::path window = FindWindowProgram();
    if (window.empty()) {
        std::fprintf(stderr, "sondrel: the window (sondrel-window) is not installed; run sondrel --headless\n");
        return 2;
    }
    execv(window.c_str(), argv);
    std::fprintf(stderr, "sondrel: cannot start %s: %s\n", window.c_str(), std::strerror(errno));
    return 2;
}
