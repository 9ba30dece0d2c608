// sondrel-tool: small commands for people who look into the protocol and the
// shared-file list.

#include "tools/tool_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc >= 2)
        for (const ToolCommand& c : ToolCommands())
            if (c.name == argv[1]) return c.run(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: sondrel-tool COMMAND [ARGS]\n");
    for (const ToolCommand& c : ToolCommands()) std::fprintf(stderr, "  %-8s %s\n", c.name.c_str(), c.help.c_str());
    return 2;
}
