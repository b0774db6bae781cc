// Temporary weak stand-ins until the canvas and particles land.
#include "engine/canvas.h"
#include "engine/particles.h"
#include "engine/journal.h"
#include "engine/services.h"
#include "engine/stage.h"

namespace engine {
// Weak symbols give way at link time to ordinary definitions of the same functions, such as those
// in engine/canvas.cpp, so these run only in a build without them.
__attribute__((weak)) RenderCanvas* RenderCanvas::create(int w, int h) {
    auto* c = createAutoreleased<RenderCanvas>();
    c->image_ = Image(w, h);
    c->setContentSize({float(w), float(h)});
    return c;
}
__attribute__((weak)) void RenderCanvas::begin() {}
__attribute__((weak)) void RenderCanvas::end() {}
// Paints nothing, so the image keeps the zeroed, transparent pixels that create() gave it.
__attribute__((weak)) void RenderCanvas::drawNode(Node*) {}
__attribute__((weak)) void RenderCanvas::clear(Color4) {}
__attribute__((weak)) void RenderCanvas::saveToFile(const std::string& name,
                                                    std::function<void(RenderCanvas*, const std::string&)> done) {
    // Holds the canvas until the queued task has run; the release() there is the counterpart.
    retain();
    Stage::get().queueRenderTask([this, name, done] {
        std::string path = services::platform().writablePath() + name;
        std::string err;
        if (writePng(path, image_, &err)) journal::record("file", path);
        done(this, path);
        release();
    });
}
// Stores the file name and reads nothing.
__attribute__((weak)) ParticleSystem* ParticleSystem::create(const std::string& f) {
    auto* p = createAutoreleased<ParticleSystem>();
    p->file_ = f;
    return p;
}
}  // namespace engine
