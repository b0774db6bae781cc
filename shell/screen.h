#pragma once
// Small helpers shared by every screen: layout factors, sounds, scene changes, the touch log.
#include <string>

#include "engine/action.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/services.h"
#include "engine/sprite.h"
#include "engine/stage.h"

namespace shell {

// Window size and the factors POSX, POSY and their average.
struct LayoutFactors {
    engine::Size win;
    float POSX = 1, POSY = 1, avg = 1;
    void read() {
        win = engine::Stage::get().getWinSize();
        POSX = win.width / 1024;
        POSY = win.height / 768;
        avg = (POSX + POSY) / 2;
    }
    engine::Vec2 at(float x, float y) const { return {POSX * x, POSY * y}; }
};

inline void playEffect(const std::string& file) { engine::services::audio().playEffect(file); }

// Replaces the running scene through a 0.5 s fade via black.
inline void fadeTo(engine::Scene* next) { engine::Stage::get().replaceScene(next, 0.5f); }

// "Vec2(POSX*%2.0f,POSY*%2.0f)"
inline void logTouch(engine::Vec2 p) { engine::log("Vec2(POSX*%2.0f,POSY*%2.0f)", p.x, p.y); }

// A new scene with `layer` as its only child.
inline engine::Scene* sceneWith(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (scene && layer) scene->addChild(layer, 0);
    return scene;
}

// A sprite from an image, added to `parent` at `pos` and z.
inline engine::Sprite* addSprite(engine::Node* parent, const std::string& image, engine::Vec2 pos, int z = 0) {
    engine::Sprite* s = engine::Sprite::create(image);
    s->setPosition(pos);
    parent->addChild(s, z);
    return s;
}

// The first touch of a list in `node`'s space.
inline engine::Vec2 firstTouch(const engine::Node* node, const engine::TouchList& touches) {
    return touches.empty() ? engine::Vec2{} : node->convertToNodeSpace(touches.front()->getLocation());
}

// An all-at-once touch listener on `node` for its three handlers; a cancelled touch goes to
// the ended handler when `cancelAsEnded`, and nowhere otherwise.
template <class T>
void listenToTouches(T* node, bool cancelAsEnded) {
    engine::TouchAllAtOnceListener l;
    l.onTouchesBegan = [node](const engine::TouchList& t) { node->onTouchesBegan(t); };
    l.onTouchesMoved = [node](const engine::TouchList& t) { node->onTouchesMoved(t); };
    l.onTouchesEnded = [node](const engine::TouchList& t) { node->onTouchesEnded(t); };
    if (cancelAsEnded) l.onTouchesCancelled = l.onTouchesEnded;
    engine::input::addListener(node, std::move(l));
}

// A keyboard listener on `node` whose key-released callback is `onKeyReleased`.
template <class T>
void listenToKeys(T* node) {
    engine::input::addListener(node, engine::KeyboardListener{nullptr, [node](int code) { node->onKeyReleased(code); }});
}

}  // namespace shell
