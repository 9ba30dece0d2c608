// sondrel-window: the desktop window, started by `sondrel` (which handles
// every other mode itself without loading the window's libraries).

#include "gui/gui_main.h"

int main(int argc, char** argv) {
    return RunGui(argc, argv);
}
