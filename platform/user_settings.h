#pragma once
// Where the window keeps what it remembers between runs: a settings file of
// its own in the user's configuration folder ($XDG_CONFIG_HOME, else
// ~/.config), beside the user's own sondrel.conf, which it never writes.

#include <string>

// $XDG_CONFIG_HOME/sondrel/window.conf, or ~/.config/sondrel/window.conf.
std::string WindowStatePath();
