/*
 * Runs the game without a window, one frame at a time, for code that plays it and checks the
 * outcome. The constructor resets the stage and game state and installs recording services;
 * start() then launches the application. Touch and key calls queue their input and run a frame
 * straight away, so its effect can be read on return. What happened is read from the journal,
 * usually from a mark taken earlier, or from the node tree of the running scene. The stage,
 * services and journal are global, so two drivers cannot be used side by side.
 */
#include "runner/game_driver.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/app.h"
#include "app/globals.h"
#include "engine/assets.h"
#include "engine/stage.h"

using namespace engine;

// Clears what an earlier driver or game left in the global state before setting up, so runs do not
// affect one another.
GameDriver::GameDriver(DriverOptions o) {
    Stage::get().reset();
    resetGameState();
    writable_ = o.writableDir;
    if (writable_.empty()) {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/larkspur-XXXXXX";
        if (char* d = mkdtemp(tmpl)) writable_ = d;
        ownsWritable_ = true;
    }
    std::filesystem::create_directories(writable_);
    auto platform = std::make_unique<RecordingPlatform>(writable_, o.seed);
    // Keeps a plain pointer for platform() before ownership moves to the services; it is good only
    // while this platform stays installed.
    platform_ = platform.get();
    services::install(std::make_unique<RecordingAudio>(), std::make_unique<RecordingHostBridge>(o.hostMethods),
                      std::move(platform));
    // An empty list leaves the current search path as it is.
    if (!o.assetDirs.empty()) assets::setSearchPath(o.assetDirs);
    Stage::get().setFrameSize(o.frameSize);
    if (o.viewExists) Stage::get().createView("existing");
}

GameDriver::~GameDriver() {
    Stage::get().reset();
    resetGameState();
    // A folder passed in by the caller is left alone. The error_code form keeps a failed removal
    // from throwing out of the destructor.
    if (ownsWritable_) {
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
    }
}

// The same two launch steps, in the same order, as the desktop loop.
void GameDriver::start() {
    native_app_init(nullptr);
    if (Application* app = Application::current()) app->onLaunchFinished();
}

void GameDriver::frames(int n) {
    for (int i = 0; i < n; ++i) {
        Stage::get().frame();
        if (frameHook_) frameHook_();
    }
}

// Counts 60 frames to the second: 0.5 s runs 30 frames, 0.01 s rounds up to 1, and 0.005 s rounds
// down to none.
void GameDriver::wait(double seconds) { frames(int(std::lround(seconds * 60))); }

// Tests before each frame, so a condition that already holds costs no frames, and once more after
// the last one. The default limit of 6000 frames is 100 s of game time.
bool GameDriver::runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        frames(1);
    }
    return done();
}

void GameDriver::touches(TouchPhase phase, std::vector<std::pair<int, Vec2>> points) {
    // The bookkeeping comes first because points is moved into the stage's queue afterwards. Moved
    // touches change none of it, and only id 0 updates the last positions.
    for (const auto& [id, at] : points) {
        if (phase == TouchPhase::Began) {
            down_.insert(id);
            if (id == 0) lastDown_ = at;
        } else if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            down_.erase(id);
            if (id == 0) lastUp_ = at;
        }
    }
    Stage::get().queueTouches(phase, std::move(points));
    frames(1);
}

void GameDriver::down(float x, float y) { touches(TouchPhase::Began, {{0, {x, y}}}); }
void GameDriver::move(float x, float y) { touches(TouchPhase::Moved, {{0, {x, y}}}); }
void GameDriver::up(float x, float y) { touches(TouchPhase::Ended, {{0, {x, y}}}); }
void GameDriver::cancel(float x, float y) { touches(TouchPhase::Cancelled, {{0, {x, y}}}); }

// Takes two frames: the press and the release are seen in separate ones.
void GameDriver::tap(float x, float y) {
    down(x, y);
    up(x, y);
}

void GameDriver::drag(float x1, float y1, float x2, float y2, int steps) {
    down(x1, y1);
    // Guards the division below and makes sure there is at least one move, ending on the target.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        // From x 0 to 100 in 4 steps the moves go to 25, 50, 75 and 100; with the press and the
        // release that is 6 frames.
        float k = float(i) / float(steps);
        move(x1 + (x2 - x1) * k, y1 + (y2 - y1) * k);
    }
    up(x2, y2);
}

void GameDriver::key(int code) {
    // Queues just the release (true), not the press that the desktop window sends before it.
    Stage::get().queueKey(code, true);
    frames(1);
}

// Calls the application directly and, unlike the touch and key calls, runs no frame.
void GameDriver::background() {
    if (Application* app = Application::current()) app->onEnterBackground();
}

void GameDriver::foreground() {
    if (Application* app = Application::current()) app->onEnterForeground();
}

const std::vector<JournalEvent>& GameDriver::events() const { return journal::events(); }

std::vector<JournalEvent> GameDriver::since(size_t m) const {
    const auto& e = events();
    // A mark beyond the end gives an empty list, not an invalid range. The events are copied, so
    // the result outlives later changes to the journal.
    return {e.begin() + long(std::min(m, e.size())), e.end()};
}

std::vector<std::string> GameDriver::lines(const std::string& kind, size_t from) const {
    std::vector<std::string> out;
    for (const auto& e : since(from))
        if (e.kind == kind) out.push_back(e.details);
    return out;
}

bool GameDriver::has(const std::string& kind, const std::string& details, size_t from) const {
    for (const auto& e : since(from))
        if (e.kind == kind && e.details == details) return true;
    return false;
}

uint64_t GameDriver::frame() const { return Stage::get().frameNumber(); }

Scene* GameDriver::scene() const { return Stage::get().getRunningScene(); }

Node* GameDriver::layer() const {
    Scene* s = scene();
    return s && !s->getChildren().empty() ? s->getChildren().front() : nullptr;
}

std::string GameDriver::sceneClass() const {
    Node* l = layer();
    return l ? l->kind() : "";
}

// Depth first, a parent before its children, and the first match wins. A null root means the
// running scene, and without a scene the result is null.
Node* GameDriver::find(const std::function<bool(Node*)>& pred, Node* root) const {
    if (!root) root = scene();
    if (!root) return nullptr;
    if (pred(root)) return root;
    for (Node* c : root->getChildren())
        if (Node* f = find(pred, c)) return f;
    return nullptr;
}

Sprite* GameDriver::findByImage(const std::string& image, Node* root) const {
    // The cast is sound because the predicate accepts nothing but sprites; a null result stays
    // null.
    return static_cast<Sprite*>(find(
        [&](Node* n) {
            auto* s = dynamic_cast<Sprite*>(n);
            return s && s->imageName() == image;
        },
        root));
}

std::vector<Sprite*> GameDriver::findAllByImage(const std::string& image, Node* root) const {
    std::vector<Sprite*> out;
    find(
        [&](Node* n) {
            auto* s = dynamic_cast<Sprite*>(n);
            if (s && s->imageName() == image) out.push_back(s);
            // Never reports a match, which makes find() walk the whole tree while the sprites are
            // gathered.
            return false;
        },
        root);
    return out;
}

namespace {
std::string num(double v) {
    // Without this, -0.004 would print as "-0"; values this small become a plain 0.
    if (std::fabs(v) < 0.005) v = 0;
    // Two decimals, then trailing zeros and a bare point are cut: 12.50 becomes "12.5" and 10.00
    // becomes "10". The point stops the cutting before the zeros of a whole number.
    std::string s = format("%.2f", v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

void dumpTree(std::ostringstream& out, Node* n, int depth) {
    std::string indent(size_t(depth) * 2, ' ');
    out << indent << dumpNodeLine(n) << "\n";
    std::string state = n->stateLine();
    // The state line sits one level deeper than its node, at the indent of the node's children,
    // and is left out when empty.
    if (!state.empty()) out << indent << "  state " << state << "\n";
    for (Node* c : n->getChildren()) dumpTree(out, c, depth + 1);
}
}  // namespace

std::string dumpNodeLine(Node* n) {
    std::string s = n->kind();
    std::string name = n->dumpName();
    if (!name.empty()) s += " " + name;
    // Only sprites can be flipped; other nodes print flip=0, so the fields are the same for all
    // nodes.
    bool flip = false;
    if (auto* sp = dynamic_cast<Sprite*>(n)) flip = sp->isFlippedX();
    Vec2 p = n->getPosition();
    Size z = n->getContentSize();
    s += " z=" + std::to_string(n->getLocalZOrder()) + " tag=" + std::to_string(n->getTag()) + " pos=(" +
         num(p.x) + "," + num(p.y) + ") size=(" + num(z.width) + "," + num(z.height) + ") scale=(" +
         num(n->getScaleX()) + "," + num(n->getScaleY()) + ") rot=" + num(n->getRotation()) +
         " op=" + std::to_string(n->getOpacity()) + " vis=" + (n->isVisible() ? "1" : "0") +
         " flip=" + (flip ? "1" : "0");
    return s;
}

// Without a running scene the dump is just its heading line with the frame number.
std::string GameDriver::dump() const {
    std::ostringstream out;
    out << frame() << " dump\n";
    if (Scene* s = scene()) dumpTree(out, s, 0);
    return out.str();
}

Image GameDriver::renderFrame() { return Stage::get().drawWindow(); }
