/*
 * Paints a placeholder picture of a given size: a pastel box, or an arrow for one name, with the
 * file name on it in black. makePlaceholderImage takes the colour from nameHash, so a name keeps
 * its colour from run to run, and passes the painted shape to TextPainter::drawFitted for the
 * label. That method plans line breaks from widths at one reference size, then has measure check
 * real sizes and drawLine blend the glyphs. The painter's FreeType face carries its current pixel
 * size as shared state, so the order of calls matters and two threads must not use one painter
 * together.
 */
#include "placeholder_image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace placeholders {
namespace {

constexpr int kRefPx = 64;      // size at which line widths are compared
constexpr int kMinPx = 7;       // smallest text still drawn
constexpr int kScreenW = 1024, kScreenH = 768;  // a background of this size fills the screen

// The lead byte gives the number of bytes that follow, and the mask 0x3F >> extra keeps its
// payload bits. For C3 A9, extra is 1, so 0x03 shifted left by 6 and joined with 0x29 gives
// U+00E9. A byte that cannot lead, or a sequence cut off by the end of the string, becomes one '?'
// and decoding resumes at the next byte.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || s.size() - i <= size_t(extra)) {
            out.push_back(U'?');
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

bool isLower(char32_t c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char32_t c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isAlpha(char32_t c) { return isLower(c) || isUpper(c); }

// A line break before index i reads naturally (after a separator, before the
// extension, at a case or letter/digit change).
bool goodBreak(const std::u32string& s, size_t i) {
    // Needs 0 < i < s.size(), which the loops in drawFitted keep to.
    const char32_t prev = s[i - 1], cur = s[i];
    return prev == '_' || prev == '-' || prev == ' ' || cur == '.' || (isLower(prev) && isUpper(cur)) ||
           (isAlpha(prev) && isDigit(cur)) || (isDigit(prev) && isAlpha(cur));
}

struct Rgb {
    double r, g, b;
};

// Turns hash bits into hue, saturation (0.25 to 0.40) and value (0.95 to 0.98), then converts HSV
// to RGB. No channel falls below 0.95 * 0.60 = 0.57, so black text stays readable. With hash % 360
// = 90, h is 1.5 and x is c / 2; s = 0.25 and v = 0.98 then give about (0.86, 0.98, 0.74).
Rgb pastelFor(uint32_t hash) {
    const double h = double(hash % 360) / 60.0;
    const double s = 0.25 + double((hash >> 12) % 16) * 0.01;
    const double v = 0.98 - double((hash >> 20) % 4) * 0.01;
    const double c = v * s;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    const double m = v - c;
    Rgb rgb{};
    switch (int(h)) {
        case 0: rgb = {c, x, 0}; break;
        case 1: rgb = {x, c, 0}; break;
        case 2: rgb = {0, c, x}; break;
        case 3: rgb = {0, x, c}; break;
        case 4: rgb = {x, 0, c}; break;
        default: rgb = {c, 0, x}; break;
    }
    return {rgb.r + m, rgb.g + m, rgb.b + m};
}

std::array<uint8_t, 4> premultiplied(Rgb straight, int alpha) {
    auto channel = [alpha](double v) {
        const int c = int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
        // Adding 127 rounds to the nearest value; at alpha 255 the channel comes out unchanged.
        return uint8_t((c * alpha + 127) / 255);
    };
    return {channel(straight.r), channel(straight.g), channel(straight.b), uint8_t(alpha)};
}

}  // namespace

// The cast to unsigned char gives the same hash whether plain char is signed or not, and the
// multiplication wraps modulo 2^32 by design. The hash drives both image colours and sound
// synthesis, so changing it changes the generated assets.
uint32_t nameHash(const std::string& name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// The match is exact, including case.
bool isTransparentPlaceholder(const std::string& name) {
    static const char* const kNames[] = {
        "transparentDummy.png", "Blank.png",       "Pimple.png",      "MixtureDummy.png",
        "skirtDummy1.png",      "skirtDummy2.png", "skirtDummy3.png", "skirtDummy4.png",
        "LEGLVL5.png",          "dot.png",         "dotDumy.png",
    };
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
}

// FreeType does not copy the font bytes, so fontData must outlive the painter. The destructor does
// not run when a constructor throws, which is why each failure below releases what was opened
// before it.
TextPainter::TextPainter(const std::vector<uint8_t>& fontData) {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("cannot initialise FreeType");
    if (FT_New_Memory_Face(library_, fontData.data(), FT_Long(fontData.size()), 0, &face_) != 0) {
        FT_Done_FreeType(library_);
        throw std::runtime_error("cannot load the label font");
    }
    if (FT_Set_Pixel_Sizes(face_, 0, kRefPx) != 0) {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
        throw std::runtime_error("cannot size the label font");
    }
    for (int c = 0; c < 128; ++c) {
        // linearHoriAdvance is the unhinted advance in 16.16 fixed point, hence the division by
        // 65536. Unhinted widths scale evenly with text size, which the planning in drawFitted
        // relies on.
        refAdvance_[c] = FT_Load_Char(face_, FT_ULong(c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0
                             ? double(face_->glyph->linearHoriAdvance) / 65536.0
                             : 0.0;
    }
    lineHeightPerPx_ = double(face_->height) / double(face_->units_per_EM);
}

TextPainter::~TextPainter() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
}

double TextPainter::referenceAdvance(char32_t c) {
    if (c < 128) return refAdvance_[c];
    // An earlier drawFitted may have left the face at another size, so the reference size is set
    // again before loading. ASCII comes from the table and leaves the face alone.
    FT_Set_Pixel_Sizes(face_, 0, kRefPx);
    if (FT_Load_Char(face_, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0.0;
    return double(face_->glyph->linearHoriAdvance) / 65536.0;
}

// Works at the face's current size, which the caller must set first. Advances are in 26.6 fixed
// point and each line is rounded up to whole pixels: a pen of 130 is 2.03 pixels and counts as 3.
bool TextPainter::measure(const std::vector<std::u32string>& lines, int& widest) {
    widest = 0;
    for (const auto& line : lines) {
        FT_Pos pen = 0;
        for (const char32_t c : line) {
            if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT) != 0) return false;
            pen += face_->glyph->advance.x;
        }
        widest = std::max(widest, int((pen + 63) >> 6));
    }
    return true;
}

// x is the left end of the line and baseline the row the letters stand on; bitmap_top counts
// upwards from it, so it is subtracted. Pixels outside the image are clipped. A glyph that fails
// to load is skipped without moving the pen, while one without a grey bitmap still advances it.
void TextPainter::drawLine(engine::Image& img, const std::u32string& line, int x, int baseline) {
    FT_Pos pen = FT_Pos(x) << 6;
    for (const char32_t c : line) {
        if (FT_Load_Char(face_, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face_->glyph;
        const FT_Bitmap& bm = g->bitmap;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const int left = int(pen >> 6) + g->bitmap_left;
            const int top = baseline - g->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                const int py = top + int(row);
                if (py < 0 || py >= img.height) continue;
                const uint8_t* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int px = left + int(col);
                    const unsigned cov = src[col];
                    if (px < 0 || px >= img.width || cov == 0) continue;
                    // Black, premultiplied "over".
                    uint8_t* d = img.at(px, py);
                    // With coverage 128 over an opaque pixel of value 200, keep is 127: the colour
                    // becomes 100 and the alpha 128 + 127 = 255, so opaque art stays opaque.
                    const unsigned keep = 255 - cov;
                    for (int k = 0; k < 3; ++k) d[k] = uint8_t((d[k] * keep + 127) / 255);
                    d[3] = uint8_t(cov + (d[3] * keep + 127) / 255);
                }
            }
        }
        pen += g->advance.x;
    }
}

// Returns true once the label is drawn, and false with the image untouched when the text is empty,
// the box has no area or no size from kMinPx up fits.
bool TextPainter::drawFitted(engine::Image& img, const std::string& text, int boxX, int boxY, int boxW,
                             int boxH, int maxPx) {
    const std::u32string s = decodeUtf8(text);
    if (s.empty() || boxW <= 0 || boxH <= 0 || maxPx < kMinPx) return false;

    const size_t n = s.size();
    std::vector<double> prefix(n + 1, 0.0);
    // Running totals make the width of any stretch one subtraction, which keeps the search over
    // pairs of breaks cheap.
    for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + referenceAdvance(s[i]);
    auto trimmed = [&](size_t a, size_t b) {
        while (a < b && s[a] == ' ') ++a;
        while (b > a && s[b - 1] == ' ') --b;
        return std::pair{a, b};
    };
    // Spaces at either end of a line are not drawn, so they do not count towards its width.
    auto width = [&](size_t a, size_t b) {
        auto [x, y] = trimmed(a, b);
        return prefix[y] - prefix[x];
    };

    // Best break points for 1, 2 and 3 lines: smallest widest line, with a
    // penalty for breaks inside a word.
    struct Choice {
        std::vector<size_t> breaks;
        double px = 0;
    };
    auto sizeFor = [&](double widest, size_t lines) {
        const double byWidth = widest > 0 ? double(boxW) * kRefPx / widest : double(maxPx);
        const double byHeight = double(boxH) / (double(lines) * lineHeightPerPx_);
        return std::min({byWidth, byHeight, double(maxPx)});
    };
    Choice best{{}, sizeFor(width(0, n), 1)};
    for (size_t lines = 2; lines <= 3 && lines <= n; ++lines) {
        double bestCost = 1e300;
        Choice c;
        for (size_t i = 1; i < n; ++i) {
            if (lines == 2) {
                const double w = std::max(width(0, i), width(i, n));
                // A break inside a word costs a quarter more: a widest line of 100 then counts as
                // 125 and loses to a natural break at 120. The text size is still worked out from
                // the true width.
                const double cost = w * (1.0 + (goodBreak(s, i) ? 0.0 : 0.25));
                if (cost < bestCost) bestCost = cost, c.breaks = {i}, c.px = sizeFor(w, 2);
                continue;
            }
            for (size_t j = i + 1; j < n; ++j) {
                const double w = std::max({width(0, i), width(i, j), width(j, n)});
                const int bad = (goodBreak(s, i) ? 0 : 1) + (goodBreak(s, j) ? 0 : 1);
                const double cost = w * (1.0 + 0.25 * bad);
                if (cost < bestCost) bestCost = cost, c.breaks = {i, j}, c.px = sizeFor(w, 3);
            }
        }
        // Another line must earn its place with text over 20% larger than the best so far. If one
        // line gives 10 px and two give 13, three must exceed 15.6.
        if (c.px > best.px * 1.2) best = c;
    }

    std::vector<std::u32string> lines;
    size_t start = 0;
    for (size_t k = 0; k <= best.breaks.size(); ++k) {
        const size_t end = k < best.breaks.size() ? best.breaks[k] : n;
        auto [a, b] = trimmed(start, end);
        lines.push_back(s.substr(a, b - a));
        start = end;
    }

    // The planned size is only an estimate, since hinted advances and rounded metrics can come out
    // larger. Real sizes are tried downwards until the block fits; a plan below kMinPx skips the
    // loop.
    for (int px = int(best.px); px >= kMinPx; --px) {
        if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(px)) != 0) return false;
        const FT_Size_Metrics& m = face_->size->metrics;
        const int ascender = int((m.ascender + 63) >> 6);
        // FreeType gives the descender as a negative number, so it is negated before rounding up.
        const int descender = int((-m.descender + 63) >> 6);
        const int lineHeight = int((m.height + 32) >> 6);
        // Three lines at a line height of 14 with ascender 12 and descender 3 take 2 * 14 + 15 =
        // 43 pixels.
        const int blockHeight = int(lines.size() - 1) * lineHeight + ascender + descender;
        int widest = 0;
        if (!measure(lines, widest)) return false;
        if (widest > boxW || blockHeight > boxH) continue;

        const int top = boxY + (boxH - blockHeight) / 2;
        for (size_t i = 0; i < lines.size(); ++i) {
            int lineWidth = 0;
            measure({lines[i]}, lineWidth);
            drawLine(img, lines[i], boxX + (boxW - lineWidth) / 2, top + ascender + int(i) * lineHeight);
        }
        return true;
    }
    return false;
}

engine::Image makePlaceholderImage(const std::string& name, int width, int height, TextPainter& text) {
    engine::Image img(width, height);
    if (isTransparentPlaceholder(name)) return img;

    const bool arrow = name == "handd.png";
    const double cy = height / 2.0;
    const Rgb fill = pastelFor(nameHash(name));
    const auto fillPx = premultiplied(fill, 255);
    // The outline is the fill darkened to 55%. Both colours are opaque, so the shapes can be
    // copied into place without blending.
    const auto linePx = premultiplied({fill.r * 0.55, fill.g * 0.55, fill.b * 0.55}, 255);
    const size_t stride = size_t(width) * 4;
    uint8_t* pixels = img.pixels.data();
    // Opaque throughout, like painted art: a full-screen background fills the picture, other
    // pictures stand inside a transparent margin, as cut-outs do.
    const bool screen = width >= kScreenW && height >= kScreenH;
    // A shorter side of 100 gives a margin of 6, one of 10 is raised to 1 and one of 200 is held
    // at 8. On a picture 1 or 2 pixels wide or high the box is empty and the loops below paint
    // nothing.
    const int margin = screen ? 0 : std::clamp(std::min(width, height) / 16, 1, 8);
    const int boxW = width - 2 * margin, boxH = height - 2 * margin;

    if (!arrow) {
        // A box: outline rows at top and bottom, outlined fill rows between.
        std::vector<uint8_t> edgeRow(stride), midRow(stride);
        // The row buffers start as zeros, so the margin columns stay transparent when whole rows
        // are copied.
        for (int x = margin; x < width - margin; ++x) {
            const bool edge = x == margin || x == width - margin - 1;
            std::memcpy(&edgeRow[size_t(x) * 4], linePx.data(), 4);
            std::memcpy(&midRow[size_t(x) * 4], (edge ? linePx : fillPx).data(), 4);
        }
        for (int y = margin; y < height - margin; ++y) {
            const bool edge = y == margin || y == height - margin - 1;
            std::memcpy(pixels + size_t(y) * stride, (edge ? edgeRow : midRow).data(), stride);
        }
    } else {
        // Arrow pointing to +x: a shaft and a head whose tip is the middle of the right edge.
        auto inside = [&](int x, int y) {
            // Points off the picture count as outside, so arrow pixels along the picture's border
            // get the outline colour.
            if (x < 0 || y < 0 || x >= width || y >= height) return false;
            const double xc = x + 0.5, yc = y + 0.5, dy = std::fabs(yc - cy);
            if (xc <= 0.55 * width && dy <= 0.17 * height) return true;
            if (xc < 0.5 * width) return false;
            // The head narrows from full height at mid-width to the tip. In a 100 x 40 picture the
            // half-height at xc = 75.5 is 24.5 / 50 * 20 = 9.8; the minimum of 1 keeps the tip
            // from vanishing.
            return dy <= std::max(1.0, (width - xc) / (0.5 * width) * cy);
        };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!inside(x, y)) continue;
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                std::memcpy(pixels + size_t(y) * stride + size_t(x) * 4, (edge ? linePx : fillPx).data(), 4);
            }
        }
    }

    // A height of 60 allows 20 px text, and from 144 up the limit is 48. Below 21 the limit falls
    // under kMinPx and the picture gets no label.
    const int maxPx = std::clamp(height / 3, 1, 48);
    if (arrow) {
        // The band is as tall as the shaft, twice 0.17 of the height. At 0.8 of the width the head
        // is still 0.2 of the height to each side, so the label stays on the arrow.
        const int band = int(0.34 * height);
        text.drawFitted(img, name, 2, int(cy) - band / 2, int(0.8 * width) - 2, band, maxPx);
    } else {
        text.drawFitted(img, name, margin + 2, margin + 2, boxW - 4, boxH - 4, maxPx);
    }
    return img;
}

}  // namespace placeholders
