#pragma once
// What the free dress-up levels 1 and 4 share: thumbnails made from a numbered file name into
// 1-based arrays, the tap tests over such an array, and the click of a hit.
#include <span>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace dressup {

inline constexpr const char* kThumbClick = "thumb_click.mp3";

// Copies `table` into the 1-based `places` (design units), then makes thumbnail k from
// `fileFormat` with k, for k = 1..table.size(): added to `parent` at z, placed at entry k
// multiplied by `factors` (POSX, POSY), and stored in `slots[k]`.
void addNumbered(engine::Node* parent, const char* fileFormat, std::span<const engine::Vec2> table,
                 engine::Vec2* places, engine::Sprite** slots, int z, engine::Vec2 factors);

// The lowest k in 1..count whose box contains p (edges inside), or 0.
int firstHit(engine::Sprite* const* slots, int count, engine::Vec2 p);

void playClick();

}  // namespace dressup
