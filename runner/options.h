#pragma once
#include <cstdint>
#include <string>

struct RunnerOptions {
    bool headless = false;
    std::string script;
    std::string outDir;
    uint32_t seed = 1;
    std::string assetsDir;  // real assets ahead of the placeholders
};

int runHeadless(const RunnerOptions& o);
int runDesktop(const RunnerOptions& o);
