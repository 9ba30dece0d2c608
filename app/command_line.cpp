#include "app/command_line.h"

#ifndef SONDREL_VERSION
#define SONDREL_VERSION "1.0"
#endif

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    auto fail = [&c](const std::string& why) {
        c.mode = CommandLine::Error;
        c.error = why;
        return c;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            c.mode = CommandLine::Help;
            return c;
        }
        if (option == "--version") {
            c.mode = CommandLine::Version;
            return c;
        }
        if (option == "--headless") {
            if (c.mode == CommandLine::Window) c.mode = CommandLine::Headless;
        } else if (option == "--control") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return fail("--control needs a socket path");
            c.controlPath = args[++i];
        } else if (option == "--send") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return fail("--send needs a socket path");
            c.sendPath = args[++i];
            c.sendWords.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            if (c.sendWords.empty()) return fail("--send needs a command after the socket path");
            c.mode = CommandLine::Send;
            break;
        } else {
            return fail("unknown option " + option);
        }
    }
    if (!c.controlPath.empty() && c.mode != CommandLine::Headless) return fail("--control needs --headless");
    return c;
}

std::string SondrelUsage() {
    return "usage: sondrel [--headless [--control PATH]] | --send PATH COMMAND... | --help | --version\n"
           "  (no option)       the desktop window, in the current folder as the program folder\n"
           "  --headless        the same program without a window: an always-on sharing node that\n"
           "                    reads commands on standard input, one a line (\"help\" lists them)\n"
           "  --control PATH    the node also takes commands on a Unix-domain socket at PATH (mode 0600)\n"
           "  --send PATH CMD   sends one command to the node listening at PATH and prints the answer\n"
           "  --help, --version this text; the version\n"
           "Settings: SONDREL_SERVER_INDEX_URL, SONDREL_SERVER, SONDREL_CHAT_URL, SONDREL_DRIVES,\n"
           "SONDREL_FTP_PASSWORD, SONDREL_TAGS, SONDREL_LANGUAGE (see the README), as environment\n"
           "variables or as NAME=value lines in ~/.config/sondrel/sondrel.conf (under $XDG_CONFIG_HOME\n"
           "when set; SONDREL_CONFIG names another file); the environment wins.\n";
}

std::string VersionText(const std::string& program) {
    return program + " " SONDREL_VERSION "\nprotocol version 011\n";
}
