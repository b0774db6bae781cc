// larkspurtrolley: the desktop window, or the headless script runner.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "runner/options.h"

namespace {

// Ends with the heading of the command list, because main prints the rows of printScriptCommands
// straight after it.
constexpr const char* kHelp =
    "usage: larkspurtrolley [--assets DIR]\n"
    "       larkspurtrolley --headless --script FILE [--out DIR] [--seed N] [--assets DIR]\n"
    "\n"
    "Without --headless the game opens in a window: the mouse is the finger, Escape or Backspace\n"
    "the back key.\n"
    "  --assets DIR   a folder of real assets, searched before the generated placeholders\n"
    "  --headless     no window: runs the script at 1/60 s a frame and prints every event on\n"
    "                 standard output as FRAME KIND DETAILS\n"
    "  --script FILE  the commands of a headless run, one a line ('#' starts a comment)\n"
    "  --out DIR      the headless game's writable folder, for shot pictures and its screenshot\n"
    "                 (default: a new temporary folder, named on standard error at the end when\n"
    "                 it holds files)\n"
    "  --seed N       the headless random seed, 0 to 4294967295 (default 1)\n"
    "  -h, --help     this text\n"
    "\n"
    "Script commands (X Y in design units, 1024x768, origin bottom-left):\n";

}  // namespace

// Callers that return an exit code can report and leave in one statement; writableFolder drops the
// code and signals failure with an empty string.
int optionError(const std::string& what) {
    std::fprintf(stderr, "larkspurtrolley: %s\n", what.c_str());
    return 2;
}

// Reads the options from left to right and stops at the first bad one, so --help works only if no
// error comes before it. A repeated option replaces its earlier value.
int main(int argc, char** argv) {
    RunnerOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kHelp, stdout);
            printScriptCommands(stdout);
            return 0;
        }
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        // Holds the seed as text, so one pointer can serve all four options that take a value;
        // comparing that pointer later tells whether a number must be parsed.
        std::string seed;
        std::string* value = a == "--script"   ? &o.script
                             : a == "--out"    ? &o.outDir
                             : a == "--assets" ? &o.assetsDir
                             : a == "--seed"   ? &seed
                                               : nullptr;
        if (!value) return optionError("unknown option '" + a + "' (--help lists the options)");
        // The next word is taken whatever it looks like: "--script --out" makes "--out" the
        // script's name.
        if (i + 1 >= argc) return optionError(a + " needs a value");
        *value = argv[++i];
        // An empty field later means that the option was not given, so an empty value cannot be
        // accepted here.
        if (value->empty()) return optionError(a + " needs a value");
        // Parsing straight into the 32-bit field also does the range check: 4294967296 and -1 both
        // fail.
        if (value == &seed && !parseNumber(seed, o.seed))
            return optionError("--seed " + seed + ": not a whole number from 0 to 4294967295");
    }
    if (!o.assetsDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(o.assetsDir, ec))
            return optionError("--assets " + o.assetsDir + ": no such folder");
    }
    if (o.headless) {
        if (o.script.empty()) return optionError("--headless needs --script FILE");
        return runHeadless(o);
    }
    return runDesktop(o);
}
