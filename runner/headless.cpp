// The headless runner: executes a script of touches, keys and waits, printing every event.
#include <stdlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "engine/render.h"
#include "engine/stage.h"
#include "runner/game_driver.h"
#include "runner/options.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each row serves three uses: runLine finds the command by exact name and checks the argument
// count, and the help text prints form and help. A row's minArgs must cover every argument its
// branch in runLine reads, because the branches index args with no further test.
struct Command {
    const char* name;
    // Also the error message when an argument is missing or does not parse.
    const char* form;
    size_t minArgs, maxArgs;
    const char* help;
};

// A new row needs its own branch in runLine; without one its arguments are parsed as coordinates
// and the command ends up as a drag.
constexpr Command kCommands[] = {
    {"wait", "wait SECONDS", 1, 1, "run frames for that long (rounded to whole frames)"},
    {"frames", "frames N", 1, 1, "run N frames"},
    {"down", "down X Y", 2, 2, "the first touch goes down, then one frame"},
    {"move", "move X Y", 2, 2, "the first touch moves, then one frame"},
    {"up", "up X Y", 2, 2, "the first touch goes up, then one frame"},
    {"cancel", "cancel X Y", 2, 2, "the first touch is cancelled, then one frame"},
    {"tap", "tap X Y", 2, 2, "down, one frame, up, one frame"},
    {"drag", "drag X1 Y1 X2 Y2 [STEPS]", 4, 5, "down at 1, STEPS moves (default 10) one frame apart to 2, up at 2"},
    {"key", "key CODE", 1, 1, "a key released (6 is the back key), then one frame"},
    {"background", "background", 0, 0, "the host's call: the game goes to the background"},
    {"foreground", "foreground", 0, 0, "the host's call: the game comes back"},
    {"shot", "shot FILE", 1, 1, "the current frame as a PNG in the out folder"},
    {"dump", "dump", 0, 0, "print the running scene's node tree"},
};

// Returning false lets runLine report and stop in one statement; runHeadless then ends the script
// with exit code 2.
bool fail(int lineNo, const std::string& msg) {
    std::fprintf(stderr, "script line %d: %s\n", lineNo, msg.c_str());
    return false;
}

// Carries out one script line in three steps: split it into words, check the name and argument
// count against kCommands, then parse the values and call the driver. False means the script must
// stop.
bool runLine(GameDriver& d, const std::string& line, int lineNo) {
    std::istringstream in(line);
    std::string name;
    // A blank line, or one that held only a comment, has no first word and counts as done.
    if (!(in >> name)) return true;
    std::vector<std::string> args;
    // Words split at white space and there is no quoting, so "shot my pic.png" is refused with
    // "unexpected 'pic.png'".
    for (std::string a; in >> a;) args.push_back(a);

    const Command* c = nullptr;
    for (const Command& k : kCommands)
        if (name == k.name) c = &k;
    if (!c) return fail(lineNo, "unknown command '" + name + "'");
    // args[maxArgs] is the first surplus word, and the size test proves it exists: "tap 1 2 3" has
    // maxArgs 2 and names args[2], "3".
    if (args.size() > c->maxArgs) return fail(lineNo, "unexpected '" + args[c->maxArgs] + "' after " + c->form);
    if (args.size() < c->minArgs) return fail(lineNo, c->form);

    float v[4];
    int n = 0;
    if (name == "wait") {
        double s;
        if (!parseNumber(args[0], s)) return fail(lineNo, c->form);
        if (s < 0) return fail(lineNo, "wait " + args[0] + ": a wait cannot be negative");
        // Keeps the frame count at 60 a second within an int: 35791394 seconds give 2147483640
        // frames and pass, 35791395 give 2147483700 and fail. The product is a double, so a huge
        // value compares as too large and does not wrap.
        if (s * 60 > INT_MAX)
            return fail(lineNo, "wait " + args[0] + ": at most " + std::to_string(INT_MAX / 60) + " seconds");
        d.wait(s);
    } else if (name == "frames") {
        if (!parseNumber(args[0], n)) return fail(lineNo, c->form);
        if (n < 0) return fail(lineNo, "frames " + args[0] + ": a count cannot be negative");
        d.frames(n);
    } else if (name == "key") {
        if (!parseNumber(args[0], n)) return fail(lineNo, c->form);
        d.key(n);
    } else if (name == "shot") {
        std::string path = d.writableDir() + "/" + args[0];
        std::string err;
        if (!writePng(path, d.renderFrame(), &err)) return fail(lineNo, "shot: " + err);
    } else if (name == "background") {
        d.background();
    } else if (name == "foreground") {
        d.foreground();
    } else if (name == "dump") {
        // Goes to the same stream as the events printed by the sink in runHeadless, so the tree
        // keeps its place among them.
        std::cout << d.dump() << std::flush;
    } else {
        // The two-coordinate commands leave v[2] and v[3] unset. Only drag reads those, and its
        // minArgs of 4 guarantees that they are filled.
        for (size_t i = 0; i < 4 && i < args.size(); ++i)
            if (!parseNumber(args[i], v[i])) return fail(lineNo, c->form);
        int steps = 10;
        // Parsed as an int, so "2.5" stops at the point and is refused.
        if (args.size() == 5 && !parseNumber(args[4], steps)) return fail(lineNo, c->form);
        if (name == "down") d.down(v[0], v[1]);
        else if (name == "move") d.move(v[0], v[1]);
        else if (name == "up") d.up(v[0], v[1]);
        else if (name == "cancel") d.cancel(v[0], v[1]);
        else if (name == "tap") d.tap(v[0], v[1]);
        else d.drag(v[0], v[1], v[2], v[3], steps);
    }
    return true;
}

// The writable folder: --out, made when missing, or a fresh temporary one ("" on failure).
std::string writableFolder(const RunnerOptions& o) {
    if (o.outDir.empty()) {
        std::error_code ec;
        std::string tmpl = (fs::temp_directory_path(ec) / "larkspurtrolley-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside tmpl itself, so tmpl holds the real folder name
        // afterwards. Testing ec first skips the call when no temporary directory was found.
        if (ec || !mkdtemp(tmpl.data())) {
            optionError("cannot make a temporary folder for the pictures (use --out DIR)");
            return {};
        }
        return tmpl;
    }
    std::error_code ec;
    if (fs::exists(o.outDir, ec) && !fs::is_directory(o.outDir, ec)) {
        optionError("--out " + o.outDir + ": a file, not a folder");
        return {};
    }
    // Makes missing parents too. It returns false for a folder that already exists, so success is
    // judged by testing for the folder afterwards.
    fs::create_directories(o.outDir, ec);
    if (!fs::is_directory(o.outDir, ec)) {
        optionError("--out " + o.outDir + ": cannot make the folder" + (ec ? ": " + ec.message() : ""));
        return {};
    }
    return o.outDir;
}

// A temporary folder is kept when the run wrote into it, and named.
void reportTemporaryFolder(const std::string& dir) {
    std::error_code ec;
    // An error here gives false, so a folder that cannot be read is kept and named.
    if (fs::is_empty(dir, ec)) {
        fs::remove(dir, ec);
        return;
    }
    // Goes to standard error so that standard output carries only the run's events and dumps.
    std::fprintf(stderr, "larkspurtrolley: the pictures of this run are in %s\n", dir.c_str());
}

}  // namespace

void printScriptCommands(FILE* out) {
    // The longest form, drag's, has 24 characters; one above 26 would push its help text out of
    // the column.
    for (const Command& c : kCommands) std::fprintf(out, "  %-26s %s\n", c.form, c.help);
}

// Returns 0 when the script runs to its end or the game asks to end, and 2 for a bad option,
// folder or script line.
int runHeadless(const RunnerOptions& o) {
    std::error_code ec;
    // On Linux a folder can open as a stream and then read as an empty script, so it is ruled out
    // first.
    if (fs::is_directory(o.script, ec)) return optionError("--script " + o.script + ": a folder, not a script");
    std::ifstream script(o.script);
    if (!script) return optionError("cannot read script " + o.script + ": " + std::strerror(errno));
    // Made only after the script has opened, so an unreadable script leaves no temporary folder
    // behind.
    std::string out = writableFolder(o);
    if (out.empty()) return 2;

    DriverOptions opts;
    opts.writableDir = out;
    opts.seed = o.seed;
    if (!o.assetsDir.empty()) opts.assetDirs.push_back(o.assetsDir);
    opts.assetDirs.push_back(LARKSPUR_ASSET_DIR);
    int rc = 0;
    {
        // The inner block destroys the driver before reportTemporaryFolder looks at the folder.
        GameDriver d(opts);
        // Installed before start() so that the events of the start are printed as well.
        journal::setSink([](const JournalEvent& e) { std::cout << e.line() << "\n"; });
        d.start();
        std::string line;
        int lineNo = 0;
        while (std::getline(script, line)) {
            // Counts blank and comment lines too, so error messages give the line's number in the
            // file.
            ++lineNo;
            // Cuts at the first '#' wherever it stands, even inside a word: "shot a#1.png" becomes
            // "shot a".
            if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
            if (!runLine(d, line, lineNo)) {
                rc = 2;
                break;
            }
            // The rest of the script is then left unread and rc stays 0.
            if (Stage::get().endRequested()) break;
        }
        std::cout << std::flush;
        journal::setSink(nullptr);
    }
    if (o.outDir.empty()) reportTemporaryFolder(out);
    return rc;
}
