// Temporary weak stand-ins until the renderer lands.
#include "engine/node.h"
#include "engine/render.h"
#include "engine/sprite.h"

namespace engine {
// Weak symbols give way at link time to a strong definition of the same function, without a
// duplicate-symbol error. Until then drawing calls do nothing, though contextFor still points at
// its target.
__attribute__((weak)) RenderContext contextFor(Image& target) { return {&target, {}}; }
__attribute__((weak)) void renderTree(Node*, RenderContext&, const Affine&) {}
__attribute__((weak)) void drawImage(RenderContext&, const Image&, const Affine&, bool, Color3, int, BlendFunc) {}
__attribute__((weak)) void clearImage(Image&, Color4) {}
__attribute__((weak)) void coverBlack(Image&, int) {}
__attribute__((weak)) void Sprite::draw(RenderContext&, const Affine&) {}
}  // namespace engine
