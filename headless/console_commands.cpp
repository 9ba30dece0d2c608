#include "headless/console_commands.h"

#include "app/main_form.h"
#include "headless/library_commands.h"
#include "headless/search_commands.h"
#include "headless/transfer_commands.h"

std::vector<ConsoleCommand> ConsoleCommands() {
    return {ScanCommand(), SearchCommand(), UserCommand(), ResultsCommand(), DownloadCommand(), TransfersCommand()};
}
