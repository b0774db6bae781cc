#pragma once
// Render-to-texture canvas (interface stand-in until the renderer's canvas lands).
#include <functional>
#include <string>

#include "engine/image.h"
#include "engine/node.h"

namespace engine {

class RenderCanvas : public Node {
public:
    static RenderCanvas* create(int w, int h);
    const char* kind() const override { return "Canvas"; }
    void begin();
    void end();
    void drawNode(Node* n);
    void clear(Color4 c);
    const Image& image() const { return image_; }
    void saveToFile(const std::string& name, std::function<void(RenderCanvas*, const std::string&)> done);

private:
    Image image_;
};

}  // namespace engine
