// The headless runner: executes a script of touches, keys and waits, printing every event.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/render.h"
#include "engine/stage.h"
#include "runner/options.h"
#include "runner/game_driver.h"

using namespace engine;

namespace {
bool fail(int lineNo, const std::string& msg) {
    std::fprintf(stderr, "script line %d: %s\n", lineNo, msg.c_str());
    return false;
}

bool runLine(GameDriver& d, const std::string& line, int lineNo) {
    std::istringstream in(line);
    std::string cmd;
    if (!(in >> cmd)) return true;
    auto nums = [&](int n, float* v) {
        for (int i = 0; i < n; ++i)
            if (!(in >> v[i])) return false;
        return true;
    };
    float v[4];
    if (cmd == "wait") {
        double s;
        if (!(in >> s)) return fail(lineNo, "wait SECONDS");
        d.wait(s);
    } else if (cmd == "frames") {
        int n;
        if (!(in >> n)) return fail(lineNo, "frames N");
        d.frames(n);
    } else if (cmd == "down" || cmd == "move" || cmd == "up" || cmd == "cancel" || cmd == "tap") {
        if (!nums(2, v)) return fail(lineNo, cmd + " X Y");
        if (cmd == "down") d.down(v[0], v[1]);
        else if (cmd == "move") d.move(v[0], v[1]);
        else if (cmd == "up") d.up(v[0], v[1]);
        else if (cmd == "cancel") d.cancel(v[0], v[1]);
        else d.tap(v[0], v[1]);
    } else if (cmd == "drag") {
        if (!nums(4, v)) return fail(lineNo, "drag X1 Y1 X2 Y2 [STEPS]");
        int steps = 10;
        in >> steps;
        d.drag(v[0], v[1], v[2], v[3], steps);
    } else if (cmd == "key") {
        int code;
        if (!(in >> code)) return fail(lineNo, "key CODE");
        d.key(code);
    } else if (cmd == "background") {
        d.background();
    } else if (cmd == "foreground") {
        d.foreground();
    } else if (cmd == "shot") {
        std::string file;
        if (!(in >> file)) return fail(lineNo, "shot FILE");
        std::string path = d.writableDir() + "/" + file;
        std::string err;
        if (!writePng(path, d.renderFrame(), &err)) return fail(lineNo, "shot: " + err);
    } else if (cmd == "dump") {
        std::cout << d.dump() << std::flush;
    } else {
        return fail(lineNo, "unknown command '" + cmd + "'");
    }
    return true;
}
}  // namespace

int runHeadless(const RunnerOptions& o) {
    std::ifstream script(o.script);
    if (!script) {
        std::fprintf(stderr, "cannot read script %s\n", o.script.c_str());
        return 2;
    }
    DriverOptions opts;
    opts.writableDir = o.outDir;
    opts.seed = o.seed;
    if (!o.assetsDir.empty()) opts.assetDirs.push_back(o.assetsDir);
    opts.assetDirs.push_back(LARKSPUR_ASSET_DIR);
    GameDriver d(opts);
    journal::setSink([](const JournalEvent& e) { std::cout << e.line() << "\n"; });
    d.start();
    std::string line;
    int lineNo = 0;
    int rc = 0;
    while (std::getline(script, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        if (!runLine(d, line, lineNo)) {
            rc = 2;
            break;
        }
        if (Stage::get().endRequested()) break;
    }
    std::cout << std::flush;
    journal::setSink(nullptr);
    return rc;
}
