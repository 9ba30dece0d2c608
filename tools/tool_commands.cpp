#include "tools/tool_commands.h"

std::vector<ToolCommand> ToolCommands() {
    return {};
}
