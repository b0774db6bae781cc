// The desktop window (SDL2): real services, mouse as the first touch, keys, life cycle, and the
// finished framebuffer stretched to the window.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

#include "app/app.h"
#include "engine/assets.h"
#include "engine/journal.h"
#include "engine/stage.h"
#include "runner/desktop_services.h"
#include "runner/options.h"

using namespace engine;

namespace {

// Starting size in window units; the window can be resized, and runDesktop reads the real size
// back before it tells the stage.
constexpr int kWindowW = 1024, kWindowH = 768;

// A variable that is set but empty counts as unset, so DISPLAY="" alone gives false.
bool hasDisplayVariable() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// SDL falls back to its window-less drivers when no display can be reached; only an explicit
// SDL_VIDEODRIVER may choose them.
bool hasRealVideoDriver() {
    const char* d = SDL_GetCurrentVideoDriver();
    if (!d) return false;
    std::string_view name(d);
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // With SDL_VIDEODRIVER unset, "offscreen" gives false and "x11" gives true; with
    // SDL_VIDEODRIVER=dummy the first test fails but the second lets "dummy" through.
    return (name != "offscreen" && name != "dummy") || (requested && *requested);
}

// The return value is the exit code for runDesktop to pass on, so a caller can write "return
// noDisplay()".
int noDisplay() {
    std::fprintf(stderr, "no display: use --headless --script FILE\n");
    return 1;
}

// SDL objects released in reverse order of creation.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;

    // The texture belongs to the renderer and the renderer to the window, hence this order. The
    // null checks matter because setup can stop after the window, or before it, and present()
    // creates the texture late.
    ~Window() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }

    // Uploads the framebuffer (opaque, so premultiplied equals straight) and stretches it over
    // the whole window.
    void present(const Image& fb) {
        if (fb.empty()) return;
        // The texture is kept between frames and remade when the framebuffer changes size, since a
        // texture's size is fixed at creation.
        if (!texture || texW != fb.width || texH != fb.height) {
            if (texture) SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, fb.width,
                                        fb.height);
            // The texture is null here, so the next call takes this branch again and retries
            // whatever texW and texH hold.
            if (!texture) return;
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
            texW = fb.width;
            texH = fb.height;
        }
        // The pitch is in bytes: four per RGBA pixel, so a row of 1024 pixels is 4096 bytes, with
        // no padding between rows.
        SDL_UpdateTexture(texture, nullptr, fb.pixels.data(), fb.width * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
};

// Window events turned into the stage's input and the application's life-cycle calls.
class EventPump {
public:
    explicit EventPump(SDL_Window* w) : window_(w) {}

    // Empties SDL's queue in one go, so input that arrived since the last turn reaches the stage
    // before its next frame.
    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }

    // After each frame: the pause a cancelled drag held back.
    void frameDone() {
        // Must run after Stage::frame(), which delivers the cancel queued by setBackground();
        // pausing earlier would let the application stop before the drag was ended.
        if (!pauseAfterFrame_) return;
        pauseAfterFrame_ = false;
        lifeCycle(true);
    }

private:
    void handle(const SDL_Event& e) {
        Stage& stage = Stage::get();
        switch (e.type) {
        case SDL_QUIT:
            stage.end();
            break;
        case SDL_WINDOWEVENT:
            window(e.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The button that starts a touch owns it: a second button pressed during a drag is
            // ignored, and so is its release, because button_ still names the first one.
            if (!touching_) {
                touching_ = true;
                button_ = e.button.button;
                touch(TouchPhase::Began, e.button.x, e.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            // Motion with no button held is dropped, as a touch has no hover. After
            // setBackground() cancels a drag, touching_ is false, so later motion and the late
            // button release are dropped too.
            if (touching_) touch(TouchPhase::Moved, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (touching_ && e.button.button == button_) {
                touching_ = false;
                touch(TouchPhase::Ended, e.button.x, e.button.y);
            }
            break;
        case SDL_KEYDOWN:
            // Auto-repeat is filtered out, so a held key gives one press. The second argument of
            // queueKey is false for a press and true for a release.
            if (!e.key.repeat) stage.queueKey(keyCode(e.key.keysym.sym), false);
            break;
        case SDL_KEYUP:
            stage.queueKey(keyCode(e.key.keysym.sym), true);
            break;
        default:
            break;
        }
    }

    void window(const SDL_WindowEvent& w) {
        if (w.windowID != SDL_GetWindowID(window_)) return;
        switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // SDL sends this event for size changes made by the user and by the program alike, so
            // one case covers both.
            Stage::get().setFrameSize({float(w.data1), float(w.data2)});
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            setBackground(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            setBackground(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Stage::get().end();
            break;
        default:
            break;
        }
    }

    // Each change is reported once, however many window events announce it. A drag in progress is
    // cancelled first: the cancel goes out with the next frame and the pause follows that frame, as
    // a stopped loop drops queued input.
    void setBackground(bool bg) {
        if (bg == background_) return;
        background_ = bg;
        // A pending pause means background_ was true until now, so this call is the return to the
        // foreground. The application never heard of the pause and must not get a resume without
        // one; the queued cancel still goes out.
        if (pauseAfterFrame_) {
            pauseAfterFrame_ = false;  // back before the pause was made: neither call
            return;
        }
        if (bg && touching_) {
            touching_ = false;
            // Window events carry no pointer position, so the cancel uses the last point touch()
            // stored.
            Stage::get().queueTouches(TouchPhase::Cancelled, {{0, last_}});
            pauseAfterFrame_ = true;
            return;
        }
        lifeCycle(bg);
    }

    // Does nothing while no application exists.
    static void lifeCycle(bool background) {
        Application* app = Application::current();
        if (!app) return;
        if (background) app->onEnterBackground();
        else app->onEnterForeground();
    }

    void touch(TouchPhase phase, int x, int y) {
        // Converts window coordinates to design units once and keeps the result, so a later cancel
        // needs no conversion of its own.
        last_ = Stage::get().frameToDesign({float(x), float(y)});
        Stage::get().queueTouches(phase, {{0, last_}});
    }

    // Escape and Backspace both stand in for the back key; other keys pass on their SDL key code.
    static int keyCode(SDL_Keycode k) { return k == SDLK_ESCAPE || k == SDLK_BACKSPACE ? kKeyBack : int(k); }

    SDL_Window* window_;
    bool touching_ = false;
    uint8_t button_ = 0;
    Vec2 last_;
    bool background_ = false;
    bool pauseAfterFrame_ = false;
};

}  // namespace

// The child check has to come first: a message box child is this same executable and must show its
// box and leave without starting a second game. Returns 0 after a normal run and 1 when no window
// could be made.
int runDesktop(const RunnerOptions& o) {
    if (desktop::runAsMessageBoxChild()) return 0;
    if (!hasDisplayVariable()) return noDisplay();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return noDisplay();
    }
    if (!hasRealVideoDriver()) {
        SDL_Quit();
        return noDisplay();
    }
    int rc = 0;
    {
        // Lives in an inner block so that its destructor runs before SDL_Quit() below.
        Window win;
        // Created hidden and shown after launch has finished, when the title is known.
        win.window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowW, kWindowH,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (win.window) win.renderer = SDL_CreateRenderer(win.window, -1, 0);
        if (!win.renderer) {
            std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
            rc = noDisplay();
        } else {
            // SDL reads this hint when a texture is created, so it must be set before the first
            // present().
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

            std::vector<std::string> dirs;
            // The folder given in the options goes ahead of the built-in one, so its copy of an
            // asset is tried first.
            if (!o.assetsDir.empty()) dirs.push_back(o.assetsDir);
            dirs.push_back(LARKSPUR_ASSET_DIR);
            assets::setSearchPath(dirs);
            // Installed before native_app_init(), so the game's launch code already runs with the
            // desktop services.
            services::install(std::make_unique<desktop::SdlAudio>(), std::make_unique<desktop::StderrHostBridge>(),
                              std::make_unique<desktop::DesktopPlatform>(desktop::userDataDir()));
            journal::setSink([](const JournalEvent& e) {
                if (e.kind == "scene" || e.kind == "quit" || e.kind == "file")
                    std::fprintf(stderr, "%s\n", e.line().c_str());
            });

            Stage& stage = Stage::get();
            int w = kWindowW, h = kWindowH;
            SDL_GetWindowSize(win.window, &w, &h);
            stage.setFrameSize({float(w), float(h)});
            native_app_init(nullptr);
            if (Application* app = Application::current()) app->onLaunchFinished();
            stage.setDrawEveryFrame(true);
            SDL_SetWindowTitle(win.window, stage.viewName().c_str());
            SDL_ShowWindow(win.window);

            EventPump events(win.window);
            using Clock = std::chrono::steady_clock;
            auto next = Clock::now();
            while (!stage.endRequested()) {
                events.pump();
                // The pump may have handled a quit or close; leaving here avoids running one more
                // frame after it.
                if (stage.endRequested()) break;
                stage.frame();
                events.frameDone();
                win.present(stage.framebuffer());
                desktop::reapChildren();
                // The sink has already printed what it wants, so the events are dropped each turn
                // instead of piling up for as long as the game runs.
                journal::clear();

                double seconds = stage.frameInterval() > 0 ? stage.frameInterval() : 1.0 / 60;
                auto interval =
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
                // Adds to the previous deadline, not to the current time, so small oversleeps do
                // not add up. At 1/60 s, a loop 50 ms late catches up with a few frames without
                // sleep; one 100 ms late is past the limit of about 67 ms and starts afresh.
                next += interval;
                auto now = Clock::now();
                if (next < now - 4 * interval) next = now;  // far behind: drop the backlog, no catch-up burst
                std::this_thread::sleep_until(next);
            }
        }
        // Also reached when no renderer could be made. The stage is reset before the services are
        // swapped, and both happen while SDL is still initialised, since SdlAudio shuts its own
        // SDL parts down.
        journal::setSink(nullptr);
        Stage::get().reset();
        services::install(std::make_unique<RecordingAudio>(), std::make_unique<RecordingHostBridge>(),
                          std::make_unique<RecordingPlatform>("/tmp/", 1));
    }
    SDL_Quit();
    return rc;
}
