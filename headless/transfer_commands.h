#pragma once
// The console's commands of the transfer page.

#include "headless/console_commands.h"

// "download N": the download action on result row N (from 1).
ConsoleCommand DownloadCommand();
// "transfers": the rows of both transfer lists, one a line: "download|" or
// "upload|", then the caption and the sub-items separated by "|".
ConsoleCommand TransfersCommand();
