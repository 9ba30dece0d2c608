// sondrel: the desktop window (the program sondrel-window, started in this
// one's place), or with --headless the console front end, or with --send one
// command to a running console front end.

#include <cstdio>

#include "app/command_line.h"
#include "headless/control_client.h"
#include "headless/headless_main.h"
#include "main/window_launcher.h"
#include "platform/settings_file.h"

namespace {}  // namespace

int main(int argc, char** argv) {
    const CommandLine options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (options.mode) {
        case CommandLine::Help:
            std::fputs(SondrelUsage().c_str(), stdout);
            return 0;
        case CommandLine::Version:
            std::fputs(VersionText("sondrel").c_str(), stdout);
            return 0;
        case CommandLine::Error:
            std::fprintf(stderr, "sondrel: %s\n%s", options.error.c_str(), SondrelUsage().c_str());
            return 2;
        case CommandLine::Send:
            return SendControlCommand(options.sendPath, options.sendWords);
        case CommandLine::Headless:
            // The settings file's values go into the environment; the node logs what it gave.
            SettingsFile::LoadIntoEnvironment();
            return RunHeadless(argc, argv, options.controlPath);
        case CommandLine::Window:
            break;
    }
    // The window reads the settings file itself (it may be started alone too).
    return RunWindowProgram(argc, argv);
}
