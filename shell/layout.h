#pragma once
// Layout tables: one row a sprite member of a level, added in table order. Rows that differ
// (numbered groups, layers, other parents) stay with their level.
#include <span>
#include <type_traits>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "shell/screen.h"

namespace shell {

inline constexpr bool shown = true, hidden = false;

// A row's scale: one factor, or one for x and one for y.
struct Scale {
    float x = 1, y = 1;
    constexpr Scale(float s = 1) : x(s), y(s) {}
    constexpr Scale(float sx, float sy) : x(sx), y(sy) {}
};

// One row of a level's layout table. The defaults are a new sprite's own values.
template <class V>
struct Placement {
    engine::Sprite* V::*sprite;
    const char* image;
    engine::Vec2 place;  // design coordinates, in the parent
    int z = 0;
    Scale scale{};
    bool shown = true;  // at start
    int opacity = 255;
    engine::Vec2 anchor{0.5f, 0.5f};
};

// Adds the rows' sprites to `parent` in table order (the draw order among equal z) and stores
// each in its member of `view`; `factors` holds POSX and POSY.
template <class V>
void lay(V& view, std::type_identity_t<std::span<const Placement<V>>> rows, engine::Node* parent,
         engine::Vec2 factors) {
    for (const Placement<V>& r : rows) {
        engine::Sprite* s = addSprite(parent, r.image, {factors.x * r.place.x, factors.y * r.place.y}, r.z);
        s->setScale(r.scale.x, r.scale.y);
        s->setVisible(r.shown);
        s->setOpacity(r.opacity);
        s->setAnchorPoint(r.anchor);
        view.*r.sprite = s;
    }
}

}  // namespace shell
