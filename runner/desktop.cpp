// The desktop window (SDL2). Placeholder until the window lands.
#include <cstdio>

#include "runner/options.h"

int runDesktop(const RunnerOptions&) {
    std::fprintf(stderr, "the desktop window is not built yet; use --headless --script FILE\n");
    return 1;
}
