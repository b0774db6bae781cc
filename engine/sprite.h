#pragma once
// Sprites: an image by file name, swapped by name (taking the new size), flip and blend factors.
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/node.h"

namespace engine {

// The standard GL blend factor values.
namespace gl {
constexpr unsigned ZERO = 0, ONE = 1, SRC_COLOR = 0x0300, ONE_MINUS_SRC_COLOR = 0x0301,
                   SRC_ALPHA = 0x0302, ONE_MINUS_SRC_ALPHA = 0x0303, DST_ALPHA = 0x0304,
                   ONE_MINUS_DST_ALPHA = 0x0305, DST_COLOR = 0x0306, ONE_MINUS_DST_COLOR = 0x0307;
}

struct BlendFunc {
    unsigned src = gl::ONE;
    unsigned dst = gl::ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc&) const = default;
};
// Normal alpha blending of premultiplied images.
constexpr BlendFunc kBlendNormal{gl::ONE, gl::ONE_MINUS_SRC_ALPHA};

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    const char* kind() const override { return "Sprite"; }
    std::string dumpName() const override { return "\"" + imageName_ + "\""; }

    // Shows the named image and takes its size. A missing image keeps the current one.
    void setTexture(const std::string& file);
    const std::string& imageName() const { return imageName_; }
    // The image with its pixels decoded.
    const std::shared_ptr<const Image>& image() const;

    void setFlippedX(bool f) { flipX_ = f; }
    bool isFlippedX() const { return flipX_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(RenderContext& ctx, const Affine& world) override;

public:
    Sprite();

protected:

private:
    bool initWithFile(const std::string& file);
    std::string imageName_;
    std::shared_ptr<const Image> image_;
    bool flipX_ = false;
    BlendFunc blend_;
};

// Keeps its sprites alive until cleared.
class SpriteList {
public:
    SpriteList() = default;
    SpriteList(const SpriteList&) = delete;
    SpriteList& operator=(const SpriteList&) = delete;
    ~SpriteList() { clear(); }
    void pushBack(Sprite* s) { s->retain(); items_.push_back(s); }
    void clear() { for (auto* s : items_) s->release(); items_.clear(); }
    size_t size() const { return items_.size(); }
    Sprite* at(size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Sprite*> items_;
};

}  // namespace engine
