// larkspurtrolley: the desktop window, or the headless script runner.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/options.h"

static int usage() {
    std::fprintf(stderr,
                 "usage: larkspurtrolley [--assets DIR]\n"
                 "       larkspurtrolley --headless --script FILE [--out DIR] [--seed N] [--assets DIR]\n");
    return 2;
}

int main(int argc, char** argv) {
    RunnerOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc) return false;
            dst = argv[++i];
            return true;
        };
        std::string seed;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            if (!value(o.script)) return usage();
        } else if (a == "--out") {
            if (!value(o.outDir)) return usage();
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return usage();
        } else if (a == "--seed") {
            if (!value(seed)) return usage();
            o.seed = uint32_t(std::strtoul(seed.c_str(), nullptr, 10));
        } else {
            return usage();
        }
    }
    if (o.headless) {
        if (o.script.empty()) return usage();
        return runHeadless(o);
    }
    return runDesktop(o);
}
