// Scene changes and memory: the frames that build a level, the level select and level 8's
// close-up (each with its render), scene teardown, and peak resident memory over a session.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "engine/action.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "levels/hospital/chechup_view8.h"
#include "runner/game_driver.h"
#include "bench/level_plays.h"
#include "support/navigation.h"
#include "shell/level_screen.h"

using namespace engine;

namespace {

// Runs `act`, which advances one frame, then draws the window: the wall time of both, in ms.
double timedFrame(GameDriver& d, const std::function<void()>& act) {
    const auto t0 = std::chrono::steady_clock::now();
    act();
    d.renderFrame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The worst frame (with its render) over `frames` frames, the first of which runs `act`.
double worstFrame(GameDriver& d, const std::function<void()>& act, int frames) {
    double worst = timedFrame(d, act);
    for (int i = 1; i < frames; ++i) worst = std::max(worst, timedFrame(d, [&] { d.frames(1); }));
    return worst;
}

// From the title or a level: the level select, on the page that holds `level`.
void toLevelSelect(GameDriver& d, int level) {
    const std::string shown = d.sceneClass();
    if (shown == "Main_screen") {
        d.tap(748, 310);  // PLAY
    } else if (shown == "ChechupView8") {
        d.tap(52, 710);  // gear
        d.wait(0.9);
        d.tap(147, 710);  // level page
    } else if (shown != "Level_screen") {
        d.key(6);  // back
    }
    d.wait(0.9);
    auto* screen = d.layerAs<Level_screen>();
    if (!screen) return;
    const int page = (level - 1) / 4;
    while (screen->pageIndex() < page) {
        d.tap(972, 366);
        d.wait(1.1);
    }
    while (screen->pageIndex() > page) {
        d.tap(57, 366);
        d.wait(1.1);
    }
}

double statusMiB(const char* key);

int stepOf(Node* level) {
    const std::string s = level ? level->stateLine() : "";
    const size_t at = s.find("step=");
    return at == std::string::npos ? 0 : std::atoi(s.c_str() + at + 5);
}

// Level 8 up to its close-up: steps 1 to 7 as a child plays them, then the probe rubbed over the
// gel until the close-up opens, and the rest. With `timeCloseUp`, the worst frame of that rub and
// the half second after it.
double playLevel8(GameDriver& d, bool timeCloseUp) {
    auto* level = d.layerAs<ChechupView8>();
    if (!level) return 0;
    auto listen = [&](float x, float y, float lx, float ly) {
        d.down(x, y);
        d.move(600, 550);
        d.move(lx, ly);
        d.up(lx, ly);
    };
    d.drag(813, 527, 149, 600);
    d.drag(371, 465, 147, 510);
    d.wait(2.2);
    listen(879, 639, 278, 426);
    d.wait(2.4);
    d.drag(787, 281, 284, 351);
    d.wait(4);
    d.drag(912, 381, 87, 363);
    d.wait(6);
    d.drag(926, 216, 298, 349);
    d.frames(1);
    d.down(369, 402);
    for (int i = 0; i < 1000 && stepOf(level) == 7; ++i) d.move(i % 2 ? 291 : 271, 344);
    d.up(291, 344);
    double worst = 0;
    d.down(652, 476);
    for (int i = 0; i < 1000 && stepOf(level) == 8; ++i) {
        const float x = i % 2 ? 269 : 267;
        if (timeCloseUp)
            worst = std::max(worst, timedFrame(d, [&] { d.move(x, 369); }));
        else
            d.move(x, 369);
    }
    if (timeCloseUp) worst = std::max(worst, worstFrame(d, [&] { d.up(268, 369); }, 30));
    else d.up(268, 369);
    // The rest: the zoomed tape and stethoscope.
    d.drag(254, 71, 518, 327);
    d.wait(4);
    listen(748, 72, 572, 344);
    d.wait(3.9);
    return worst;
}

// The frame that builds a level (entered from its page of the level select), with its render:
// the worst frame from the thumbnail's touch to the end of the fade.
void BM_SceneBuildFrame(benchmark::State& state) {
    const int level = int(state.range(0));
    double worst = 0;
    for (auto _ : state) {
        double ms = 0;
        {
            GameDriver d(placeholderOptions());
            d.start();
            toLevelSelect(d, level);
            const Vec2 p = levelThumbnailPlace(level);
            ms = timedFrame(d, [&] { d.down(p.x, p.y); });
            ms = std::max(ms, worstFrame(d, [&] { d.up(p.x, p.y); }, 36));
            if (d.sceneClass() == "Level_screen") {
                state.SkipWithError("the level did not open");
                break;
            }
        }
        state.SetIterationTime(ms / 1000);
        worst = std::max(worst, ms);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_SceneBuildFrame)->DenseRange(1, 14)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The level select's first showing, from the title's PLAY.
void BM_LevelSelectFrame(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        double ms = 0;
        {
            GameDriver d(placeholderOptions());
            d.start();
            d.frames(2);
            ms = timedFrame(d, [&] { d.down(748, 310); });
            ms = std::max(ms, worstFrame(d, [&] { d.up(748, 310); }, 36));
            if (d.sceneClass() != "Level_screen") {
                state.SkipWithError("the level select did not open");
                break;
            }
        }
        state.SetIterationTime(ms / 1000);
        worst = std::max(worst, ms);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_LevelSelectFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Level 8's close-up opening: the worst frame of the probe's last rub and the second after it.
void BM_Level8CloseUpFrame(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        double ms = 0;
        {
            GameDriver d(placeholderOptions());
            d.start();
            toLevelSelect(d, 8);
            const Vec2 p = levelThumbnailPlace(8);
            d.tap(p.x, p.y);
            d.wait(0.6);
            ms = playLevel8(d, true);
            if (!d.layerAs<ChechupView8>()->zoomLayer()) state.SkipWithError("no close-up");
        }
        state.SetIterationTime(ms / 1000);
        worst = std::max(worst, ms);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_Level8CloseUpFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Tearing down a scene of N nodes, each turning under an action.
void BM_SceneTeardown(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Stage::get().reset();
        Scene* scene = Scene::create();
        scene->retain();
        for (int i = 0; i < n; ++i) {
            Node* node = Node::create();
            scene->addChild(node);
            node->runAction(repeatForever(rotateBy(1, 90)));
        }
        pool::drain();
        state.ResumeTiming();
        scene->release();
    }
    Stage::get().reset();
    state.SetComplexityN(n);
}
BENCHMARK(BM_SceneTeardown)->RangeMultiplier(4)->Range(625, 10000)->Unit(benchmark::kMillisecond)->Complexity();

// Resident memory now and at its peak, in MiB (Linux /proc).
double statusMiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    return 0;
}

// Every level one after another in one session, from the title: each played whole (the plays
// of bench/level_plays.h, every frame drawn; some end back on the level select), watched for eight
// more seconds with a frame drawn every second, then left for the level select and the title. Peak resident memory over it.
void BM_WholeGameSessionMemory(benchmark::State& state) {
    double peak = 0, start = 0;
    for (auto _ : state) {
        { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets the peak
        start = statusMiB("VmRSS:");
        GameDriver d(placeholderOptions());
        d.start();
        for (const levelplay::Play& play : levelplay::kPlays) {
            levelplay::Player(d).run(play.script);
            for (int s = 0; s < 8; ++s) {
                d.wait(1);
                d.renderFrame();
            }
            if (std::getenv("LARKSPUR_BENCH_VERBOSE"))
                std::fprintf(stderr, "level %d (%s): step %d, resident %.1f MiB, peak %.1f MiB\n", play.level, d.sceneClass().c_str(),
                             stepOf(d.layer()), statusMiB("VmRSS:"), statusMiB("VmHWM:"));
            toLevelSelect(d, 1);
            d.key(6);  // the title
            d.wait(0.9);
        }
        peak = statusMiB("VmHWM:");
    }
    state.counters["peak_MiB"] = peak;
    state.counters["start_MiB"] = start;
}
BENCHMARK(BM_WholeGameSessionMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
