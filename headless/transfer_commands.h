#pragma once
// The console's commands of the transfer page.

#include "headless/console_commands.h"

// "download N": the download action on result row N (from 1); says what it
// queued, or why nothing.
ConsoleCommand DownloadCommand();
// "transfers": the rows of both transfer lists, one a line: "download|" or
// "upload|", then the caption and the sub-items separated by "|".
ConsoleCommand TransfersCommand();
// "uploads": the rows of the upload list alone.
ConsoleCommand UploadsCommand();
// "pause N", "resume N", "cancel N" (N: the download's ID, the first field of
// its row) and "clear": the page's buttons.
std::vector<ConsoleCommand> TransferButtonCommands();
