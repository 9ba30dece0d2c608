#pragma once
// The console's commands of the search page.

#include "headless/console_commands.h"

// "search TEXT": the query panel's defaults with that text, then "Vykdyti
// Paieska"; answers with the number of results once they have arrived.
ConsoleCommand SearchCommand();
// "user N": every file of the user of result row N (from 1); answers as search.
ConsoleCommand UserCommand();
// "results": the result rows, numbered from 1, the caption and the sub-items
// separated by "|".
ConsoleCommand ResultsCommand();
