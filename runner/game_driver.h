#pragma once
// Drives the headless stage in-process: start the game, touch, key, advance time, observe.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/input.h"
#include "engine/journal.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/services.h"
#include "engine/sprite.h"

struct DriverOptions {
    engine::Size frameSize{1024, 768};
    bool viewExists = false;
    std::string writableDir;  // empty: a fresh temporary folder
    uint32_t seed = 1;
    std::optional<std::set<std::string>> hostMethods;  // empty optional: every method present
    std::vector<std::string> assetDirs;
};

class GameDriver {
public:
    explicit GameDriver(DriverOptions options = {});
    ~GameDriver();
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    // The start hook, then launch finished.
    void start();

    // Time.
    void frames(int n = 1);
    void wait(double seconds);  // rounded to whole frames
    bool runUntil(const std::function<bool()>& done, int maxFrames = 6000);

    // Input: the first touch (id 0) in design units; each runs one frame after it.
    void down(float x, float y);
    void move(float x, float y);
    void up(float x, float y);
    void cancel(float x, float y);
    void tap(float x, float y);
    void drag(float x1, float y1, float x2, float y2, int steps = 10);
    void touches(engine::TouchPhase phase, std::vector<std::pair<int, engine::Vec2>> points);
    void key(int code);
    void background();
    void foreground();
    // Called after every frame the driver runs; tests watch the game there or queue input for
    // the next frame (Stage::queueTouches).
    void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }
    // Whether a touch the driver put down has not been lifted or cancelled yet.
    bool anyTouchDown() const { return !down_.empty(); }
    // Where the first touch last went down and last came up (or was cancelled).
    engine::Vec2 lastDown() const { return lastDown_; }
    engine::Vec2 lastUp() const { return lastUp_; }

    // Observation.
    const std::vector<engine::JournalEvent>& events() const;
    size_t mark() const { return events().size(); }
    std::vector<engine::JournalEvent> since(size_t mark) const;
    // Details of the events of one kind since a mark, in order.
    std::vector<std::string> lines(const std::string& kind, size_t from = 0) const;
    bool has(const std::string& kind, const std::string& details, size_t from = 0) const;
    uint64_t frame() const;

    engine::Scene* scene() const;
    engine::Node* layer() const;  // the running scene's only child
    template <class T>
    T* layerAs() const { return dynamic_cast<T*>(layer()); }
    std::string sceneClass() const;
    engine::Sprite* findByImage(const std::string& image, engine::Node* root = nullptr) const;
    std::vector<engine::Sprite*> findAllByImage(const std::string& image, engine::Node* root = nullptr) const;
    engine::Node* find(const std::function<bool(engine::Node*)>& pred, engine::Node* root = nullptr) const;

    std::string dump() const;  // "FRAME dump" and the node tree
    engine::Image renderFrame();
    const std::string& writableDir() const { return writable_; }
    engine::RecordingPlatform& platform() { return *platform_; }

private:
    std::string writable_;
    std::function<void()> frameHook_;
    std::set<int> down_;
    engine::Vec2 lastDown_, lastUp_;
    bool ownsWritable_ = false;
    engine::RecordingPlatform* platform_ = nullptr;
};

// One node's dump line (without indentation).
std::string dumpNodeLine(engine::Node* n);
