#include "headless/console_commands.h"

#include "app/main_form.h"

std::vector<ConsoleCommand> ConsoleCommands() {
    return {};
}
