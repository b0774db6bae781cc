// Frame benchmarks: the title screen, a 300-sprite stress scene, and one display list drawn by
// our renderer and by SDL2's software renderer, with the ratio of the two.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/assets.h"
#include "engine/node.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "runner/game_driver.h"

using namespace engine;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kSprites = 300;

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
    DriverOptions o;
    o.assetDirs = {LARKSPUR_ASSET_DIR};
    GameDriver d(o);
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

// ---- (c) one display list: our renderer against SDL2's software renderer ----

// Time per iteration of the last run of each side, for the ratio.
double gOursSeconds = 0, gSdlSeconds = 0;
// The last picture of each side (straight RGBA, row 0 top), to show they draw the same thing.
Image gOursPicture, gSdlPicture;

void BM_DisplayListOurs(benchmark::State& state) {
    const auto& imgs = images();
    auto items = displayList();
    Image target(kW, kH);
    RenderContext ctx = contextFor(target);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        clearImage(target, {0, 0, 0, 255});
        for (const Item& it : items) {
            const Image& img = imgs[size_t(it.image)];
            drawImage(ctx, img, worldOf(it, img), false, Color3{}, it.opacity, kBlendNormal);
        }
        benchmark::DoNotOptimize(target.pixels.data());
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    gOursSeconds = secs / double(state.iterations());
    gOursPicture = target;
}
BENCHMARK(BM_DisplayListOurs)->Unit(benchmark::kMillisecond);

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

void BM_DisplayListSdl(benchmark::State& state) {
    SdlSide sdl;
    if (!sdl.ok()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const auto& imgs = images();
    auto items = displayList();
    // Vertices in target pixels: the design-to-target flip applied to the world corners.
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    struct Call {
        int texture, first;
    };
    std::vector<Call> calls;
    const Affine toTarget{1, 0, 0, -1, 0, double(kH)};
    for (const Item& it : items) {
        const Image& img = imgs[size_t(it.image)];
        Affine m = toTarget * worldOf(it, img);
        float w = float(img.width), h = float(img.height);
        // Content (0,0) is the image's bottom-left texel row.
        const Vec2 corner[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        calls.push_back({it.image, int(verts.size())});
        for (int k = 0; k < 4; ++k) {
            Vec2 p = m.apply(corner[k]);
            verts.push_back({{p.x, p.y}, {255, 255, 255, uint8_t(it.opacity)}, uv[k]});
        }
    }
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(k);

    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SDL_RenderClear(sdl.renderer);
        for (const Call& c : calls)
            SDL_RenderGeometry(sdl.renderer, sdl.textures[size_t(c.texture)], &verts[size_t(c.first)], 4,
                               indices.data(), 6);
        SDL_RenderFlush(sdl.renderer);
        benchmark::DoNotOptimize(sdl.surface->pixels);
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    gSdlSeconds = secs / double(state.iterations());
    gSdlPicture = Image(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t v = static_cast<const uint32_t*>(sdl.surface->pixels)[size_t(y) * size_t(sdl.surface->pitch / 4) +
                                                                           size_t(x)];
            uint8_t* p = gSdlPicture.at(x, y);
            p[0] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v), p[3] = 255;
        }
    if (gOursSeconds > 0) state.counters["ours/SDL"] = gOursSeconds / gSdlSeconds;
}
BENCHMARK(BM_DisplayListSdl)->Unit(benchmark::kMillisecond);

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
