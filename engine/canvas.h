#pragma once
// Render-to-texture canvas: an RGBA8 buffer that nodes are drawn into at once, shown in the
// scene like a sprite and saved as a PNG during the render phase.
#include <functional>
#include <string>

#include "engine/image.h"
#include "engine/node.h"

namespace engine {

class RenderCanvas : public Node {
public:
    // A transparent w x h canvas; 0 in either gives an empty canvas.
    static RenderCanvas* create(int w, int h);
    const char* kind() const override { return "Canvas"; }

    // Bracket a group of draws; draws take effect at once either way.
    void begin();
    void end();
    // Draws n and its subtree, if n is visible, with its current scene placement (its own
    // transform when it has no parent): canvas pixel (x, y) covers design point (x, y) from the
    // bottom-left.
    void drawNode(Node* n);
    // Fills the canvas (straight alpha).
    void clear(Color4 c);
    const Image& image() const { return image_; }
    bool drawing() const { return drawing_; }

    // Writes the PNG to the writable path + name in the render phase of the current frame, then
    // calls `done` (also when the write failed). The canvas stays alive until then.
    void saveToFile(const std::string& name, std::function<void(RenderCanvas*, const std::string&)> done);

    void draw(RenderContext& ctx, const Affine& world) override;

public:
    RenderCanvas();

private:
    Image image_;
    bool drawing_ = false;
    bool blank_ = true;  // fully transparent since its creation or last clear: drawing it changes nothing
};

}  // namespace engine
