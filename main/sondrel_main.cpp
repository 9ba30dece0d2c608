// sondrel: the desktop window, or with --headless the console front end.

#include "headless/headless_main.h"

#include <cstdio>
#include <cstring>

#ifdef SONDREL_HAVE_GUI
#include "gui/gui_main.h"
#endif

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0) return RunHeadless(argc, argv);
#ifdef SONDREL_HAVE_GUI
    return RunGui(argc, argv);
#else
    std::fprintf(stderr, "sondrel: built without the window; run sondrel --headless\n");
    return 2;
#endif
}
