#pragma once
// Touch and key input: listeners tied to nodes, delivered front to back in drawing order.
#include <functional>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace engine {

class Node;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Touch {
public:
    int getId() const { return id; }
    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previous; }
    Vec2 getStartLocation() const { return startLocation; }

    int id = 0;
    Vec2 location, previous, startLocation;
};

using TouchList = std::vector<Touch*>;

struct TouchAllAtOnceListener {
    std::function<void(const TouchList&)> onTouchesBegan, onTouchesMoved, onTouchesEnded,
        onTouchesCancelled;
};

struct TouchOneByOneListener {
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved, onTouchEnded, onTouchCancelled;
};

struct KeyboardListener {
    std::function<void(int)> onKeyPressed, onKeyReleased;
};

constexpr int kKeyBack = 6;

namespace input {
// Scene-graph priority: the listener hears events while its node is in the running scene.
void addListener(Node* owner, TouchAllAtOnceListener l);
void addListener(Node* owner, TouchOneByOneListener l);
void addListener(Node* owner, KeyboardListener l);
void removeListenersFor(Node* owner);

// The one global switch for every listener of every screen.
void setEnabled(bool on);
bool isEnabled();

// Delivery (called by the stage between frames).
void dispatchTouches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& points);
void dispatchKey(int code, bool released);
void clear();
}

}  // namespace engine
