#pragma once
#include "tools/tool_commands.h"

// "pack", "unpack", "encode", "decode": the block codec's four steps, each
// from standard input to standard output.
ToolCommand PackCommand();
ToolCommand UnpackCommand();
ToolCommand EncodeCommand();
ToolCommand DecodeCommand();
