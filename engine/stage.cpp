/*
 * Drives the program one frame at a time and holds the scenes on show. Input and render tasks wait
 * in queues that frame() empties at fixed points, and replaceScene() keeps the old scene in
 * outgoing_ until its fade has run. The stage holds one retain for each scene in running_,
 * outgoing_ and pendingReplace_, and hands it over as a scene moves between them.
 */
#include "engine/stage.h"

#include "engine/action.h"
#include "engine/assets.h"
#include "engine/journal.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/scheduler.h"

namespace engine {

namespace {
Application* currentApp = nullptr;
}

Application::Application() { currentApp = this; }
Application::~Application() {
    if (currentApp == this) currentApp = nullptr;
}
Application* Application::current() { return currentApp; }

Stage& Stage::get() {
    static Stage stage;
    return stage;
}

void Stage::createView(const std::string& name) {
    hasView_ = true;
    viewName_ = name;
}

void Stage::setDesignResolutionExactFit(float w, float h) {
    design_ = {w, h};
    designSet_ = true;
}

Vec2 Stage::frameToDesign(Vec2 p) const {
    Size d = designSet_ ? design_ : frame_;
    float fw = frame_.width > 0 ? frame_.width : 1, fh = frame_.height > 0 ? frame_.height : 1;
    // Flips y, as frame pixels count down from the top and design points up from the bottom. With
    // a 2048x1536 frame and a 1024x768 design, (512, 384) becomes (256, 576).
    return {p.x * d.width / fw, d.height - p.y * d.height / fh};
}

static std::string sceneClass(Scene* s) {
    // A scene is journaled under its first child's kind, so its content should be added before it
    // is shown.
    const auto& kids = s->getChildren();
    return kids.empty() ? std::string(s->kind()) : std::string(kids.front()->kind());
}

void Stage::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene, 0);
        return;
    }
    scene->retain();
    running_ = scene;
    journal::record("scene", sceneClass(scene));
}

void Stage::replaceScene(Scene* scene, float fadeSeconds) {
    if (!scene) return;
    scene->retain();
    if (outgoing_) {
        // One transition runs at a time; later requests wait here in order, each with the retain
        // taken above.
        pendingReplace_.push_back({scene, fadeSeconds});
        return;
    }
    outgoing_ = running_;
    if (outgoing_) outgoing_->setFrozen(true);
    running_ = scene;
    fadeDuration_ = fadeSeconds;
    fadeElapsed_ = 0;
    journal::record("scene", sceneClass(scene));
    if (!outgoing_) return;
}

void Stage::finishTransition() {
    Scene* old = outgoing_;
    // Cleared before the next replaceScene(), which would otherwise see a transition still running
    // and queue the scene again.
    outgoing_ = nullptr;
    if (old) old->release();
    if (!pendingReplace_.empty()) {
        auto [scene, fade] = pendingReplace_.front();
        pendingReplace_.erase(pendingReplace_.begin());
        replaceScene(scene, fade);
        scene->release();  // replaceScene retained it again
    }
}

void Stage::end() {
    if (endRequested_) return;
    endRequested_ = true;
    journal::record("quit", "");
}

void Stage::queueTouches(TouchPhase phase, std::vector<std::pair<int, Vec2>> points) {
    inputQueue_.push_back({false, phase, std::move(points), 0, false});
}

void Stage::queueKey(int code, bool released) {
    inputQueue_.push_back({true, TouchPhase::Began, {}, code, released});
}

void Stage::deliverInput() {
    // Handlers may queue more input while this runs; it lands in the emptied member queue and
    // waits for the next frame.
    auto queue = std::move(inputQueue_);
    inputQueue_.clear();
    for (auto& q : queue) {
        if (q.isKey)
            input::dispatchKey(q.code, q.released);
        else
            input::dispatchTouches(q.phase, q.points);
    }
}

void Stage::queueRenderTask(std::function<void()> task) { renderTasks_.push_back(std::move(task)); }

void Stage::frame() {
    if (endRequested_) return;
    if (!loopRunning_) {
        inputQueue_.clear();  // dropped while stopped
        return;
    }
    ++frameNo_;
    deliverInput();
    scheduler::beginFrame();

    double dt = frameInterval_;
    time_ += dt;
    if (outgoing_) fadeElapsed_ += dt;

    actions::runPass(dt);
    scheduler::runPass(dt);

    assets::finishDecodes();
    // A task may queue further tasks; they run in this same phase, so one that always queued
    // another would never let the frame end.
    while (!renderTasks_.empty()) {
        auto tasks = std::move(renderTasks_);
        renderTasks_.clear();
        for (auto& t : tasks) t();
    }
    if (drawEveryFrame_) drawWindow();

    const bool sceneChanged = outgoing_ && fadeElapsed_ + kTimeEpsilon >= fadeDuration_;
    if (sceneChanged) finishTransition();
    pool::drain();
    // Comes after the drain, so images held only by objects it frees are no longer in use.
    if (sceneChanged) assets::releaseUnused();
}

const Image& Stage::drawWindow() {
    int w = int(design_.width), h = int(design_.height);
    if (framebuffer_.width != w || framebuffer_.height != h) framebuffer_ = Image(w, h);
    clearImage(framebuffer_, {0, 0, 0, 255});
    RenderContext ctx = contextFor(framebuffer_);
    if (outgoing_ && fadeDuration_ > 0) {
        double half = fadeDuration_ / 2;
        if (fadeElapsed_ < half) {
            renderTree(outgoing_, ctx);
            // In a 1 s fade, 0.25 s gives int(127.5 + 0.5) = 128, about half black; the new scene
            // takes over at 0.5 s under full black.
            coverBlack(framebuffer_, int(255 * fadeElapsed_ / half + 0.5));
        } else {
            if (running_) renderTree(running_, ctx);
            double k = 1.0 - (fadeElapsed_ - half) / half;
            coverBlack(framebuffer_, int(255 * (k < 0 ? 0 : k) + 0.5));
        }
    } else if (running_) {
        renderTree(running_, ctx);
    }
    return framebuffer_;
}

void Stage::reset() {
    for (auto& [s, f] : pendingReplace_) s->release();
    pendingReplace_.clear();
    if (outgoing_) outgoing_->release();
    if (running_) running_->release();
    outgoing_ = running_ = nullptr;
    pool::drain();
    actions::clear();
    scheduler::clear();
    input::clear();
    assets::clearCache();
    inputQueue_.clear();
    renderTasks_.clear();
    // The application must have been made with new. Its destructor clears currentApp, so resetting
    // again deletes null, which does nothing.
    delete Application::current();
    hasView_ = false;
    viewName_.clear();
    displayStats_ = true;
    frameInterval_ = 1.0 / 60;
    designSet_ = false;
    frame_ = {1024, 768};
    loopRunning_ = true;
    endRequested_ = false;
    frameNo_ = 0;
    time_ = 0;
    fadeDuration_ = fadeElapsed_ = 0;
    drawEveryFrame_ = false;
    journal::clear();
}

}  // namespace engine
