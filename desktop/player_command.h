#pragma once
// The argument vector that starts the player on one file.

#include <string>
#include <vector>

// `player` as FindDefaultPlayer gives it, then `file` as one argument. A
// trailing blank is no part of a program name; a player text that names no
// program file as a whole is a program followed by its own options
// ("vlc --started-from-file"), split at its blanks.
std::vector<std::string> PlayerCommand(const std::string& player, const std::string& file);
