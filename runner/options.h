#pragma once
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

struct RunnerOptions {
    bool headless = false;
    std::string script;
    std::string outDir;
    uint32_t seed = 1;
    std::string assetsDir;  // real assets ahead of the placeholders
};

int runHeadless(const RunnerOptions& o);
int runDesktop(const RunnerOptions& o);

// Prints "larkspurtrolley: WHAT" on stderr; returns the exit code of a bad command line (2).
int optionError(const std::string& what);

// The script commands, one a line with what each does (the help text).
void printScriptCommands(FILE* out);

// A whole argument as a finite number of type T (no sign for an unsigned T, nothing after it).
template <class T>
bool parseNumber(const std::string& s, T& v) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || s.empty()) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(v);
    return true;
}
