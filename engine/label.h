#pragma once
// TrueType text label: the text is rasterised once per change into a white image that the
// node colour and opacity modulate when drawn.
#include <string>

#include "engine/image.h"
#include "engine/node.h"

namespace engine {

class Label : public Node {
public:
    // Takes the first font along the search path that FreeType can draw with (each other one
    // logs a line). With none, the label is empty (content size 0) and logs
    // "missing asset: NAME".
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    const char* kind() const override { return "Label"; }
    std::string dumpName() const override { return "\"" + text_ + "\""; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& fontFile() const { return fontFile_; }
    float fontSize() const { return fontSize_; }
    const Image& image() const { return image_; }

    void draw(RenderContext& ctx, const Affine& world) override;

public:
    Label();

private:
    void rasterize();

    std::string text_;
    std::string fontFile_;
    std::string fontPath_;  // resolved; empty when the font is missing
    float fontSize_ = 0;
    Image image_;
};

}  // namespace engine
