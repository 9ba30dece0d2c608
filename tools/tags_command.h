#pragma once
#include "tools/tool_commands.h"

// "tags FILE...": the line the shared-file archive would hold for each file.
ToolCommand TagsCommand();
