#pragma once
// The window's start in a program folder that another Sondrel may hold: a
// window there is asked to come forward, a node is named to the user, and
// this start steps back.

#include <string>

class TInstanceLock;

// True when this window may run in `folder` (it now holds `lock`); false
// when it steps back, having said so.
bool TakeFolderForWindow(TInstanceLock& lock, const std::string& folder);
