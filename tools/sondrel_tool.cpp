// sondrel-tool: small commands for people who look into the protocol and the
// shared-file list.

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "tools/tool_commands.h"

namespace {

std::string ToolUsage() {
    std::string text = "usage: sondrel-tool COMMAND [ARGS] | --help | --version\n";
    for (const ToolCommand& c : ToolCommands()) {
        char line[256];
        std::snprintf(line, sizeof line, "  %-8s %s\n", c.name.c_str(), c.help.c_str());
        text += line;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc >= 2 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::fputs(ToolUsage().c_str(), stdout);
        return 0;
    }
    if (first == "--version") {
        std::fputs(VersionText("sondrel-tool").c_str(), stdout);
        return 0;
    }
    for (const ToolCommand& c : ToolCommands())
        if (c.name == first) return c.run(argc - 2, argv + 2);
    if (first.empty())
        std::fputs("sondrel-tool: no command given\n", stderr);
    else
        std::fprintf(stderr, "sondrel-tool: unknown %s %s\n", first[0] == '-' ? "option" : "command", first.c_str());
    std::fputs(ToolUsage().c_str(), stderr);
    return 2;
}
