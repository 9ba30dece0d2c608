#pragma once
// The options of the sondrel executable. Nothing here opens a window or a
// socket: the entry point looks at the result and starts the front end.

#include <string>
#include <vector>

struct CommandLine {
    enum Mode { Window, Headless, Send, Help, Version, Error };
    Mode mode = Window;
    std::string controlPath;             // --control PATH: the node's control socket
    std::string sendPath;                // --send PATH: the node to ask
    std::vector<std::string> sendWords;  // the command after --send PATH
    std::string error;                   // Error: what was wrong, naming the option
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string SondrelUsage();
// "PROGRAM VERSION" and the protocol version it speaks, one line each.
std::string VersionText(const std::string& program);
