/*
 * Paints scene nodes into an in-memory image and shows that image as a node of its own. Painting
 * takes effect at the call, while saving is queued for the render phase and so writes whatever the
 * image holds by then. A blank flag lets drawing skip a canvas that has nothing on it.
 */
#include "engine/canvas.h"

#include <algorithm>

#include "engine/journal.h"
#include "engine/render.h"
#include "engine/services.h"
#include "engine/stage.h"

namespace engine {

RenderCanvas::RenderCanvas() { setAnchorPoint({0.5f, 0.5f}); }

RenderCanvas* RenderCanvas::create(int w, int h) {
    RenderCanvas* c = createAutoreleased<RenderCanvas>();
    if (!c) return nullptr;
    w = std::max(0, w);
    h = std::max(0, h);
    // If either side is 0 the image is 0x0, while the content size keeps both values, such as
    // 100x0.
    c->image_ = w > 0 && h > 0 ? Image(w, h) : Image();
    c->setContentSize({float(w), float(h)});
    return c;
}

void RenderCanvas::begin() { drawing_ = true; }

void RenderCanvas::end() { drawing_ = false; }

void RenderCanvas::drawNode(Node* n) {
    if (!n || image_.empty()) return;
    // Set whether or not n leaves a visible pixel: a wrong false only costs a needless draw.
    blank_ = false;
    RenderContext ctx = contextFor(image_);
    const Node* parent = n->getParent();
    renderTree(n, ctx, parent ? parent->nodeToWorldTransform() : Affine::identity());
}

void RenderCanvas::clear(Color4 c) {
    clearImage(image_, c);
    blank_ = c.a == 0;
}

void RenderCanvas::saveToFile(const std::string& name,
                              std::function<void(RenderCanvas*, const std::string&)> done) {
    // Paired with the release() that ends the task, after done has used the canvas.
    retain();
    Stage::get().queueRenderTask([this, name, done = std::move(done)] {
        const std::string path = services::platform().writablePath() + name;
        std::string reason;
        bool ok = false;
        if (image_.empty())
            reason = "empty canvas";
        else
            ok = writePng(path, image_, &reason);
        if (ok)
            journal::record("file", path);
        else
            log("save failed: %s: %s", path.c_str(), reason.empty() ? "write error" : reason.c_str());
        if (done) done(this, path);
        release();
    });
}

void RenderCanvas::draw(RenderContext& ctx, const Affine& world) {
    if (blank_) return;
    drawImage(ctx, image_, world, false, getColor(), getOpacity(), kBlendNormal);
}

}  // namespace engine
