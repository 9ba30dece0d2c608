#pragma once
// The console's commands of the session: "status", "connect", "disconnect".
// They answer for the node's retries too, so they take its retry policy.

#include "headless/console_commands.h"

class TConnectRetry;

std::vector<ConsoleCommand> SessionCommands(TConnectRetry& retry);
