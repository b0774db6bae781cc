#pragma once
// Software renderer: nodes drawn into premultiplied RGBA8 images, deterministic to the bit.
#include <memory>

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

// Draws an image over its content rectangle (0,0)-(w,h) mapped by `world`: content (0,0) is
// the image's bottom-left corner, one texel per unit. Bilinear sampling at pixel centres,
// modulated by colour and opacity, blended with the pair of GL factors on premultiplied values.
// A flip mirrors the image within the rectangle.
void drawImage(RenderContext& ctx, const Image& img, const Affine& world, bool flipX,
               Color3 color, int opacity, BlendFunc blend);
// The same for a shared image, which never changes: where its texels are transparent and where
// opaque is worked out once; transparent parts are skipped under the normal and additive blends,
// opaque ones written without blending under the normal blend, and a transparent eraser
// (source alpha, zero) just clears what it covers. Same bits.
void drawImage(RenderContext& ctx, const std::shared_ptr<const Image>& img, const Affine& world, bool flipX,
               Color3 color, int opacity, BlendFunc blend);

// Fills the image with a colour given with straight alpha (stored premultiplied).
void clearImage(Image& img, Color4 c);
// Black cover over the whole target with alpha 0..255 (the fade transition).
void coverBlack(Image& img, int alpha);

// The vector (AVX2) span kernels are used when the CPU has them; they give the same bits as
// the scalar ones. Tests switch them off to compare.
bool vectorKernelsAvailable();
void setVectorKernelsEnabled(bool on);

}  // namespace engine
