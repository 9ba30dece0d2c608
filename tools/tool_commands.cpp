#include "tools/tool_commands.h"

#include "tools/codec_commands.h"
#include "tools/tags_command.h"

// One entry per command, in the order the usage lists them.
std::vector<ToolCommand> ToolCommands() {
    std::vector<ToolCommand> commands;
    commands.push_back(PackCommand());
    commands.push_back(UnpackCommand());
    commands.push_back(EncodeCommand());
    commands.push_back(DecodeCommand());
    commands.push_back(TagsCommand());
    return commands;
}
