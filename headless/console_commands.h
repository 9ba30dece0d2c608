#pragma once
// The console's commands beyond "quit", one entry per capability.

#include <functional>
#include <string>
#include <vector>

class TMainForm;

struct ConsoleCommand {
    std::string name;
    std::string args;
    std::function<void(TMainForm& form, const std::string& argument,
                       const std::function<void(const std::string&)>& out,
                       const std::function<void(const std::string&)>& err)>
        run;
};

std::vector<ConsoleCommand> ConsoleCommands();
