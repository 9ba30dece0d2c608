#pragma once
// The console's commands of the music library.

#include "headless/console_commands.h"

// "scan": what the "Surasti" button does.
ConsoleCommand ScanCommand();
