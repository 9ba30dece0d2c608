// sondrel-window: the desktop window, started by `sondrel` (which handles
// every other mode itself without loading the window's libraries).

#include <cstdio>

#include "app/command_line.h"
#include "gui/gui_main.h"
#include "platform/settings_file.h"

int main(int argc, char** argv) {
    // The window takes no options of its own; it answers --help and --version
    // like every executable, before any window library starts.
    const CommandLine options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (options.mode == CommandLine::Help || options.mode == CommandLine::Version) {
        std::fputs(options.mode == CommandLine::Help
                       ? "usage: sondrel-window | --help | --version\n"
                         "  the desktop window of sondrel, in the current folder as the program folder;\n"
                         "  sondrel starts it (see sondrel --help)\n"
                       : VersionText("sondrel-window").c_str(),
                   stdout);
        return 0;
    }
    if (options.mode != CommandLine::Window) {
        std::fprintf(
            stderr, "sondrel-window: %s\n",
            options.mode == CommandLine::Error ? options.error.c_str() : "takes no options; see sondrel --help");
        return 2;
    }
    // The settings file's values go into the environment (the window's debug
    // log says what it gave); a line it could not take is said here too.
    const SettingsFile::Report& settings = SettingsFile::LoadIntoEnvironment();
    for (const std::string& note : settings.notes)
        std::fprintf(stderr, "sondrel: %s: %s\n", settings.path.c_str(), note.c_str());
    return RunGui(argc, argv);
}
