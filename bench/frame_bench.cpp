// Frame benchmarks: the title screen, a 300-sprite stress scene, one display list drawn by our
// renderer and by SDL2's software renderer in turn, a fade frame with and without its cover,
// the busiest steady frame of each level over its whole play, and level 5's long eraser swipe.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/action.h"
#include "engine/assets.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "runner/game_driver.h"
#include "bench/level_plays.h"
#include "support/navigation.h"

using namespace engine;

namespace {

using levelplay::kPlays;
using levelplay::Play;
using levelplay::Player;

constexpr int kW = 1024, kH = 768;
constexpr int kSprites = 300;

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// ---- Test images and the display list ----

// A soft-edged disc over a diagonal gradient: opaque inside, fading out at the rim.
Image makeImage(int w, int h, int seed) {
    Image img(w, h);
    float cx = (w - 1) / 2.0f, cy = (h - 1) / 2.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float dx = (x - cx) / (w / 2.0f), dy = (y - cy) / (h / 2.0f);
            float r = std::sqrt(dx * dx + dy * dy);
            int a = r >= 1 ? 0 : r < 0.8f ? 255 : int(255 * (1 - r) / 0.2f);
            int cr = (x * 255 / w + seed * 40) & 255, cg = (y * 255 / h + seed * 90) & 255, cb = (seed * 70) & 255;
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(cr * a / 255);
            p[1] = uint8_t(cg * a / 255);
            p[2] = uint8_t(cb * a / 255);
            p[3] = uint8_t(a);
        }
    return img;
}

const std::vector<std::pair<int, int>> kSizes = {{32, 32},   {48, 64},   {64, 48},   {96, 96},
                                                 {128, 80},  {160, 160}, {200, 120}, {256, 256}};

struct Item {
    int image;  // index into kSizes
    Vec2 pos;
    float rotation, scale;
    int opacity;
};

std::vector<Item> displayList() {
    std::mt19937 rng(12345);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Item> items;
    for (int i = 0; i < kSprites; ++i)
        items.push_back({int(rng() % kSizes.size()), {uni(0, kW), uni(0, kH)}, uni(0, 360), uni(0.5f, 1.5f),
                         int(uni(64, 224))});
    return items;
}

// The node-to-parent transform of a sprite anchored at its centre.
Affine worldOf(const Item& it, const Image& img) {
    return Affine::translate(it.pos.x, it.pos.y) * Affine::rotateClockwise(it.rotation) *
           Affine::scale(it.scale, it.scale) * Affine::translate(-img.width / 2.0, -img.height / 2.0);
}

const std::vector<Image>& images() {
    static std::vector<Image> imgs = [] {
        std::vector<Image> v;
        for (size_t i = 0; i < kSizes.size(); ++i) v.push_back(makeImage(kSizes[i].first, kSizes[i].second, int(i)));
        return v;
    }();
    return imgs;
}

std::string imageName(int i) { return "bench_" + std::to_string(i) + ".png"; }

// The generated images as PNG files, for sprites loaded through the asset path.
const std::string& imageDir() {
    static std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "larkspur-bench").string();
        std::filesystem::create_directories(d);
        for (size_t i = 0; i < images().size(); ++i) writePng(d + "/" + imageName(int(i)), images()[i]);
        return d;
    }();
    return dir;
}

// ---- (a) the title screen ----

void BM_TitleScreenFrame(benchmark::State& state) {
    GameDriver d(placeholderOptions());
    d.start();
    d.frames(2);
    for (auto _ : state) {
        Stage::get().frame();
        benchmark::DoNotOptimize(Stage::get().drawWindow().pixels.data());
    }
    if (d.sceneClass() != "Main_screen") state.SkipWithError("the title screen is not running");
}
BENCHMARK(BM_TitleScreenFrame)->Unit(benchmark::kMillisecond);

// ---- (b) the stress scene through the stage ----

void BM_StressSceneFrame(benchmark::State& state) {
    DriverOptions o;
    o.assetDirs = {imageDir()};
    GameDriver d(o);
    Stage& stage = Stage::get();
    stage.setDesignResolutionExactFit(kW, kH);
    Scene* scene = Scene::create();
    int n = 0;
    for (const Item& it : displayList()) {
        Sprite* s = Sprite::create(imageName(it.image));
        s->setPosition(it.pos);
        s->setRotation(it.rotation);
        s->setScale(it.scale);
        s->setOpacity(it.opacity);
        s->runAction(repeatForever(rotateBy(2.0f + float(n % 5), n % 2 ? 360.0f : -360.0f)));
        scene->addChild(s, n % 7);
        ++n;
    }
    stage.runWithScene(scene);
    stage.frame();
    for (auto _ : state) {
        stage.frame();
        benchmark::DoNotOptimize(stage.drawWindow().pixels.data());
    }
    state.counters["sprites"] = double(n);
}
BENCHMARK(BM_StressSceneFrame)->Unit(benchmark::kMillisecond);

// ---- (c) one display list: our renderer and SDL2's software renderer, in turn ----

// The last picture of each side (straight RGBA, row 0 top), to show they draw the same thing,
// and the median time of each.
Image gOursPicture, gSdlPicture;
double gOursSeconds = 0, gSdlSeconds = 0;

// SDL's software renderer: straight-alpha ARGB8888 textures, alpha modulated per vertex, the
// standard blend mode, two triangles per sprite with the same corners as ours.
struct SdlSide {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;

    SdlSide() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) return;
        for (const Image& img : images()) {
            std::vector<uint32_t> px(size_t(img.width) * size_t(img.height));
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) {
                    const uint8_t* p = img.at(x, y);
                    auto straight = [&](int c) { return p[3] ? uint32_t(std::min(255, c * 255 / p[3])) : 0u; };
                    px[size_t(y) * size_t(img.width) + size_t(x)] = uint32_t(p[3]) << 24 | straight(p[0]) << 16 |
                                                                     straight(p[1]) << 8 | straight(p[2]);
                }
            SDL_Texture* t =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
            if (t) {
                SDL_UpdateTexture(t, nullptr, px.data(), img.width * 4);
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            }
            textures.push_back(t);
        }
    }
    ~SdlSide() {
        for (auto* t : textures)
            if (t) SDL_DestroyTexture(t);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    bool ok() const {
        if (!renderer) return false;
        for (auto* t : textures)
            if (!t) return false;
        return true;
    }
};

// Each iteration draws the list once with ours and once with SDL, so that both meet the same
// load and their ratio holds on a busy machine.
void BM_DisplayListOursVsSdl(benchmark::State& state) {
    SdlSide sdl;
    if (!sdl.ok()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const auto& imgs = images();
    auto items = displayList();
    Image target(kW, kH);
    RenderContext ctx = contextFor(target);
    // SDL's vertices in target pixels: the design-to-target flip applied to the world corners.
    std::vector<SDL_Vertex> verts;
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    const Affine toTarget{1, 0, 0, -1, 0, double(kH)};
    for (const Item& it : items) {
        const Image& img = imgs[size_t(it.image)];
        Affine m = toTarget * worldOf(it, img);
        float w = float(img.width), h = float(img.height);
        // Content (0,0) is the image's bottom-left texel row.
        const Vec2 corner[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int k = 0; k < 4; ++k) {
            Vec2 p = m.apply(corner[k]);
            verts.push_back({{p.x, p.y}, {255, 255, 255, uint8_t(it.opacity)}, uv[k]});
        }
    }
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        auto t0 = Clock::now();
        clearImage(target, {0, 0, 0, 255});
        for (const Item& it : items) {
            const Image& img = imgs[size_t(it.image)];
            drawImage(ctx, img, worldOf(it, img), false, Color3{}, it.opacity, kBlendNormal);
        }
        benchmark::DoNotOptimize(target.pixels.data());
        ours.push_back(secondsSince(t0));

        t0 = Clock::now();
        SDL_RenderClear(sdl.renderer);
        for (size_t i = 0; i < items.size(); ++i)
            SDL_RenderGeometry(sdl.renderer, sdl.textures[size_t(items[i].image)], &verts[i * 4], 4, indices, 6);
        SDL_RenderFlush(sdl.renderer);
        benchmark::DoNotOptimize(sdl.surface->pixels);
        theirs.push_back(secondsSince(t0));
    }
    gOursSeconds = median(ours), gSdlSeconds = median(theirs);
    state.counters["ours_ms"] = gOursSeconds * 1e3;
    state.counters["sdl_ms"] = gSdlSeconds * 1e3;
    state.counters["ours/SDL"] = gOursSeconds / gSdlSeconds;
    gOursPicture = target;
    gSdlPicture = Image(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t v = static_cast<const uint32_t*>(sdl.surface->pixels)[size_t(y) * size_t(sdl.surface->pitch / 4) +
                                                                           size_t(x)];
            uint8_t* p = gSdlPicture.at(x, y);
            p[0] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v), p[3] = 255;
        }
}
BENCHMARK(BM_DisplayListOursVsSdl)->Unit(benchmark::kMillisecond);



// The busiest steady frame of a level's whole play, update and render at 1024x768. Each
// iteration plays it once; a frame's cost is its least over the iterations (the play is the
// same each time), so a busy machine inflates it less. The label is the level's final state.
void BM_LevelPlay(benchmark::State& state) {
    const Play& play = kPlays[state.range(0) - 1];
    std::vector<double> least;
    std::vector<bool> steady;
    std::string finalState;
    for (auto _ : state) {
        GameDriver d(placeholderOptions());
        d.start();
        Player p(d);
        p.run(play.script);
        if (least.empty()) {
            least.assign(p.frames.size(), 1e9);
            for (const auto& f : p.frames) steady.push_back(f.steady);
        }
        double busiest = 0;
        for (size_t i = 0; i < p.frames.size() && i < least.size(); ++i) {
            least[i] = std::min(least[i], p.frames[i].seconds);
            if (steady[i]) busiest = std::max(busiest, p.frames[i].seconds);
        }
        state.SetIterationTime(busiest);
        finalState = d.layer() ? d.layer()->stateLine() : "";
    }
    size_t worst = 0;
    std::vector<double> costs;
    for (size_t i = 0; i < least.size(); ++i) {
        if (!steady[i]) continue;
        costs.push_back(least[i]);
        if (costs.size() == 1 || least[i] > least[worst]) worst = i;
    }
    state.counters["busiest_ms"] = costs.empty() ? 0 : least[worst] * 1e3;
    state.counters["at_frame"] = double(worst + 1);
    state.counters["median_ms"] = median(costs) * 1e3;
    state.counters["steady"] = double(costs.size());
    state.counters["frames"] = double(least.size());
    state.SetLabel(finalState);
}
BENCHMARK(BM_LevelPlay)->DenseRange(1, 14)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The fade ----

// A frame of the fade into level 5, in its second half (the level under a cover at about half
// alpha), drawn in turn with the stage's cover and without it (the same scene on black).
void BM_FadeFrame(benchmark::State& state) {
    GameDriver d(placeholderOptions());
    d.start();
    Player p(d);
    p.run("tap 748 310; frames 36; tap 972 366; frames 66; tap 265 504; frames 22");
    Stage& stage = Stage::get();
    if (!stage.inTransition()) {
        state.SkipWithError("no fade running");
        return;
    }
    Image plain(kW, kH);
    RenderContext ctx = contextFor(plain);
    std::vector<double> with, without;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(stage.drawWindow().pixels.data());
        with.push_back(secondsSince(t0));
        t0 = Clock::now();
        clearImage(plain, {0, 0, 0, 255});
        renderTree(stage.getRunningScene(), ctx);
        benchmark::DoNotOptimize(plain.pixels.data());
        without.push_back(secondsSince(t0));
    }
    std::vector<double> extra;
    for (size_t i = 0; i < with.size(); ++i) extra.push_back(with[i] - without[i]);
    state.counters["with_cover_ms"] = median(with) * 1e3;
    state.counters["without_ms"] = median(without) * 1e3;
    state.counters["cover_ms"] = median(extra) * 1e3;
}
BENCHMARK(BM_FadeFrame)->Unit(benchmark::kMillisecond);

// ---- Level 5's long eraser swipe ----

// The brush picked, the finger swipes 200 units across the face mask, clear of its dots, once a
// frame back and forth: each move stamps 200 erasers into the erase canvas. Update and render.
void BM_Level5LongSwipe(benchmark::State& state) {
    GameDriver d(placeholderOptions());
    d.start();
    Player p(d);
    const std::string_view play = kPlays[4].script, pick = "down 59 193";
    p.run(play.substr(0, play.find(pick) + pick.size()));
    float x = 150;
    for (auto _ : state) {
        x = x == 150 ? 350 : 150;
        Stage::get().queueTouches(TouchPhase::Moved, {{0, {x, 500}}});
        Stage::get().frame();
        benchmark::DoNotOptimize(Stage::get().drawWindow().pixels.data());
    }
    const std::string line = d.layer() ? d.layer()->stateLine() : "";
    if (line.rfind("step=3 ", 0) != 0) state.SkipWithError(("the mask is no longer being painted: " + line).c_str());
    state.counters["erasers"] = 200;
}
BENCHMARK(BM_Level5LongSwipe)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (const char* out = std::getenv("LARKSPUR_BENCH_OUT"); out && !gOursPicture.empty() && !gSdlPicture.empty()) {
        writePng(std::string(out) + "/ours.png", gOursPicture);
        writePng(std::string(out) + "/sdl.png", gSdlPicture);
    }
    if (!gOursPicture.empty() && !gSdlPicture.empty()) {
        double sum = 0;
        for (size_t i = 0; i < gOursPicture.pixels.size(); ++i)
            sum += std::abs(int(gOursPicture.pixels[i]) - int(gSdlPicture.pixels[i]));
        std::printf("display list pictures: mean |ours - SDL| = %.2f of 255 per channel\n",
                    sum / double(gOursPicture.pixels.size()));
    }
    if (gOursSeconds > 0 && gSdlSeconds > 0)
        std::printf("display list of %d sprites: ours %.3f ms, SDL software %.3f ms, ours/SDL = %.2f\n", kSprites,
                    gOursSeconds * 1e3, gSdlSeconds * 1e3, gOursSeconds / gSdlSeconds);
    return 0;
}
