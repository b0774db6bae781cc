#pragma once
// Software renderer: nodes drawn into premultiplied RGBA8 images, deterministic to the bit.
#include "engine/image.h"
#include "engine/math.h"
#include "engine/sprite.h"

namespace engine {

class Node;

struct RenderContext {
    Image* target = nullptr;
    // Design space (origin bottom-left, y up) to target pixels (row 0 at the top).
    Affine worldToTarget;
};

// Context for an image that covers the design space from (0,0) over its own size.
RenderContext contextFor(Image& target);

// Draws `node` and its subtree with the given parent-to-world transform.
void renderTree(Node* node, RenderContext& ctx, const Affine& parentWorld = Affine::identity());

// Draws an image whose pixel (0,0) is its bottom-left corner in `world` units of content
// (content rectangle 0..w x 0..h), modulated by colour and opacity, with a blend pair.
void drawImage(RenderContext& ctx, const Image& img, const Affine& world, bool flipX,
               Color3 color, int opacity, BlendFunc blend);

void clearImage(Image& img, Color4 c);
// Black cover over the whole target with alpha 0..255 (the fade transition).
void coverBlack(Image& img, int alpha);

}  // namespace engine
