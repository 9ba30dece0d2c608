#include "tools/tool_commands.h"

#include "tools/tags_command.h"

std::vector<ToolCommand> ToolCommands() {
    return {TagsCommand()};
}
