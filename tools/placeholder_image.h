#pragma once
// Placeholder pictures: an opaque pastel box with an outline and the file name on it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace placeholders {

// Draws black text with FreeType. One instance per thread.
class TextPainter {
public:
    // `fontData` must outlive the painter. Throws std::runtime_error on failure.
    explicit TextPainter(const std::vector<uint8_t>& fontData);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Writes `text` centred in the box, on up to three lines, at the largest
    // pixel size up to `maxPx` that fits. Returns false (drawing nothing) when
    // it would be smaller than the legible minimum.
    bool drawFitted(engine::Image& img, const std::string& text, int boxX, int boxY, int boxW,
                    int boxH, int maxPx);

private:
    double referenceAdvance(char32_t c);
    bool measure(const std::vector<std::u32string>& lines, int& widest);
    void drawLine(engine::Image& img, const std::u32string& line, int x, int baseline);

    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
    double refAdvance_[128];
    double lineHeightPerPx_ = 1.2;
};

// Names whose placeholder is fully transparent (hit boxes and hidden targets).
bool isTransparentPlaceholder(const std::string& name);

// The placeholder for image `name` at exactly `width` x `height`, premultiplied.
engine::Image makePlaceholderImage(const std::string& name, int width, int height, TextPainter& text);

uint32_t nameHash(const std::string& name);

}  // namespace placeholders
