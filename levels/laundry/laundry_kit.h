#pragma once
// Written once for the three laundry levels: layout rows, the hint hand's rhythm, numbered
// frame names and the film of frames a level hands to a frame animation.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "shell/idioms.h"
#include "shell/screen.h"

namespace laundry {

inline constexpr bool shown = true, hidden = false;

// One row of a level's layout table: a sprite member of the level, its image and its place.
template <class V>
struct Placement {
    engine::Sprite* V::*sprite;
    const char* image;
    engine::Vec2 place;  // design coordinates
    int z;
    engine::Vec2 scale{1, 1};
    bool visible = shown;
    int opacity = 255;
};

// Adds the rows to `parent` in table order; `f` holds POSX and POSY.
template <class V>
void lay(V* view, std::span<const Placement<V>> rows, engine::Node* parent, engine::Vec2 f) {
    for (const Placement<V>& r : rows) {
        engine::Sprite* s = shell::addSprite(parent, r.image, {r.place.x * f.x, r.place.y * f.y}, r.z);
        s->setScale(r.scale.x, r.scale.y);
        s->setVisible(r.visible);
        s->setOpacity(r.opacity);
        view->*r.sprite = s;
    }
}

// Every laundry re-aim: 0.3 s to B, 0.3 s back to A, a 0.3 s pause, forever, no leading wait.
inline idiom::HandAim handAim(engine::Vec2 a, engine::Vec2 b, std::optional<float> rotation, engine::Vec2 f) {
    idiom::HandAim h;
    h.place = {a.x * f.x, a.y * f.y};
    h.wiggle = {b.x * f.x, b.y * f.y};
    h.rotation = rotation;
    h.moveTime = h.backTime = h.pause = 0.3f;
    return h;
}

// The names `fmt` with from..to, e.g. "clock%d.png" 1..10.
inline std::vector<std::string> numbered(const char* fmt, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(engine::format(fmt, i));
    return out;
}

}  // namespace laundry
