#pragma once
#include <functional>
#include <string>
#include <vector>

struct ToolCommand {
    std::string name;
    std::string help;
    std::function<int(int argc, char** argv)> run;
};

std::vector<ToolCommand> ToolCommands();
