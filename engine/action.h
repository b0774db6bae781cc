#pragma once
// Actions: timed and instant changes of a node, composed into sequences, parallels and repeats.
// An action run in frame k first advances in frame k+1's action pass, by that frame's whole dt.
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    // Captures start values from the target.
    virtual void start(Node* target) { target_ = target; }
    // Advances by dt. Returns the time left over when the action finished, or a negative value.
    virtual double step(double dt) = 0;
    // Called when the action is stopped before it finished.
    virtual void stop() {}
    virtual double duration() const { return 0; }
    Node* target() const { return target_; }

protected:
    Node* target_ = nullptr;
};

constexpr double kTimeEpsilon = 1e-6;

// A timed action: progress 0..1 over its duration; update(p) writes the value at progress p.
class TimedAction : public Action {
public:
    explicit TimedAction(double d) : duration_(d < 0 ? 0 : d) {}
    void start(Node* target) override;
    double step(double dt) override;
    double duration() const override { return duration_; }

protected:
    virtual void update(double progress) = 0;
    double duration_;
    double elapsed_ = 0;
};

// Frame animation data: image files shown one after another, delay seconds each.
class Animation : public Ref {
public:
    static Animation* create(std::vector<std::string> frames, float delayPerFrame);
    const std::vector<std::string>& frames() const { return frames_; }
    float delayPerFrame() const { return delay_; }
    void addSpriteFrameWithFile(const std::string& file) { frames_.push_back(file); }

private:
    Animation(std::vector<std::string> f, float d) : frames_(std::move(f)), delay_(d) {}
    std::vector<std::string> frames_;
    float delay_;
};

// Builders; every one returns an autoreleased action.
Action* moveTo(float d, Vec2 p);
Action* jumpTo(float d, Vec2 p, float height, int jumps);
Action* rotateTo(float d, float deg);
Action* rotateBy(float d, float deg);
Action* scaleTo(float d, float s);
Action* scaleTo(float d, float sx, float sy);
Action* fadeTo(float d, int opacity);
Action* fadeOut(float d);
Action* tintTo(float d, uint8_t r, uint8_t g, uint8_t b);
Action* blink(float d, int times);
Action* show();
Action* hide();
Action* delay(float d);
Action* callFunc(std::function<void()> fn);
Action* sequence(std::vector<Action*> actions);
Action* parallel(std::vector<Action*> actions);
Action* repeat(Action* action, int times);
Action* repeatForever(Action* action);
Action* animate(Animation* animation);

namespace actions {
struct Entry;
// The action pass: advances every action run before the pass began, in run order.
void runPass(double dt);
void add(Node* target, Action* action);
void stopAll(Node* target);
void removeAllFor(Node* target);  // node destroyed
void clear();
size_t count();  // actions run and not yet finished or stopped
}

}  // namespace engine
