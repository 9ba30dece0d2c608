#pragma once
// The program the desktop plays ".mp3" files with.

#include <string>

class TDialogs;

// The registered player's program path, or "0" when there is none; every
// reason for "0" has been shown to the user through `dialogs`.
std::string FindDefaultPlayer(TDialogs& dialogs);

// The program path of a registered command line: quotes dropped, ending at
// the second quote or at the first "%" (where the file's placeholder starts).
std::string ExtractProgramPath(const std::string& commandLine);
