#pragma once
// The stage: application hooks, render window, design resolution, scenes and the frame loop.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/image.h"
#include "engine/input.h"
#include "engine/math.h"

namespace engine {

class Scene;

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    static Application* current();
    virtual GLContextAttrs glContextAttrs() { return {}; }
    virtual bool onLaunchFinished() = 0;
    virtual void onEnterBackground() = 0;
    virtual void onEnterForeground() = 0;
};

class Stage {
public:
    static Stage& get();

    // Render window.
    bool hasView() const { return hasView_; }
    void createView(const std::string& name);
    const std::string& viewName() const { return viewName_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool displayStats() const { return displayStats_; }
    void setFrameInterval(double seconds) { frameInterval_ = seconds; }
    double frameInterval() const { return frameInterval_; }

    // The device frame size until the design resolution is set, then the design size.
    Size getWinSize() const { return designSet_ ? design_ : frame_; }
    void setFrameSize(Size s) { frame_ = s; }
    Size frameSize() const { return frame_; }
    void setDesignResolutionExactFit(float w, float h);
    bool designResolutionSet() const { return designSet_; }
    Vec2 frameToDesign(Vec2 framePixelTopLeft) const;

    // Scenes.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene, float fadeSeconds);  // fade through black
    Scene* getRunningScene() const { return running_; }
    Scene* outgoingScene() const { return outgoing_; }
    bool inTransition() const { return outgoing_ != nullptr; }

    // Frame loop.
    void stopAnimation() { loopRunning_ = false; }
    void startAnimation() { loopRunning_ = true; }
    bool isAnimating() const { return loopRunning_; }
    void end();
    bool endRequested() const { return endRequested_; }
    // One frame: queued input, clock, actions, scheduler, render, end of frame.
    // Does nothing while the loop is stopped or after the end.
    void frame();
    uint64_t frameNumber() const { return frameNo_; }
    double time() const { return time_; }

    // Input queued for the next frame.
    void queueTouches(TouchPhase phase, std::vector<std::pair<int, Vec2>> points);
    void queueKey(int code, bool released);

    // Work for the render phase of the current frame (canvas saves), in request order.
    void queueRenderTask(std::function<void()> task);
    // When set, the window picture is drawn every frame (desktop).
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    // Draws the running scene (or the fade) into the 1024x768 framebuffer.
    const Image& drawWindow();
    const Image& framebuffer() const { return framebuffer_; }

    // Tears everything down (tests): scenes, actions, calls, listeners, pool.
    void reset();

private:
    Stage() = default;
    void deliverInput();
    void finishTransition();

    bool hasView_ = false;
    std::string viewName_;
    bool displayStats_ = true;
    double frameInterval_ = 1.0 / 60;
    Size frame_{1024, 768};
    Size design_{1024, 768};
    bool designSet_ = false;

    Scene* running_ = nullptr;
    Scene* outgoing_ = nullptr;
    double fadeDuration_ = 0, fadeElapsed_ = 0;
    std::vector<std::pair<Scene*, float>> pendingReplace_;

    bool loopRunning_ = true;
    bool endRequested_ = false;
    uint64_t frameNo_ = 0;
    double time_ = 0;
    bool drawEveryFrame_ = false;
    Image framebuffer_;

    struct QueuedInput {
        bool isKey;
        TouchPhase phase;
        std::vector<std::pair<int, Vec2>> points;
        int code;
        bool released;
    };
    std::vector<QueuedInput> inputQueue_;
    std::vector<std::function<void()>> renderTasks_;
};

}  // namespace engine
