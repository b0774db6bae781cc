/*
 * Sizes a sprite from its image's dimensions as soon as a file is named; the pixels are waited for
 * only when image() is read.
 */
#include "engine/sprite.h"

#include "engine/assets.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    Sprite* s = create();
    if (s) s->initWithFile(file);
    return s;
}

bool Sprite::initWithFile(const std::string& file) {
    imageName_ = file;
    image_ = assets::image(file);
    // A missing image still counts as success: the sprite keeps the name, with no picture and a
    // default size.
    setContentSize(image_ ? Size(float(image_->width), float(image_->height)) : Size());
    return true;
}

const std::shared_ptr<const Image>& Sprite::image() const {
    assets::awaitPixels();
    return image_;
}

void Sprite::setTexture(const std::string& file) {
    auto img = assets::image(file);
    if (!img) return;
    imageName_ = file;
    image_ = std::move(img);
    setContentSize({float(image_->width), float(image_->height)});
}

}  // namespace engine
