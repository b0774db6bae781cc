/*
 * Turns UTF-8 text into a white image with FreeType and draws that image as a scene node.
 * createWithTTF picks a usable font file by passing fontProblem to the asset lookup, then
 * rasterize lays the text out, sizes the node and paints the glyphs; setString repeats this last
 * step when the text changes. Opened faces are cached by path and shared between labels, so the
 * character size has to be set on the face again before each use.
 */
#include "engine/label.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ERRORS_H

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/assets.h"
#include "engine/render.h"
#include "engine/services.h"

namespace engine {

namespace {

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// FreeType's message for an error code, from its own error list.
std::string errorText(FT_Error error) {
#undef FTERRORS_H_
// With these macros the included error list expands into the initializer of the texts array, one
// code and message per entry.
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST };
    static const struct {
        int code;
        const char* text;
    } texts[] =
#include FT_ERRORS_H
    for (const auto& t : texts)
        if (t.code == error) return t.text;
    return "FreeType error " + std::to_string(error);
}

// Faces stay open for the process: one per font file that opens.
FT_Face faceFor(const std::string& path, FT_Error* error = nullptr) {
    // Failed opens are not stored, so a later call tries the file again; a cache hit leaves *error
    // untouched.
    static std::map<std::string, FT_Face> faces;
    auto it = faces.find(path);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    const FT_Error e = library() ? FT_New_Face(library(), path.c_str(), 0, &face) : FT_Err_Cannot_Open_Resource;
    if (error) *error = e;
    if (e != 0) return nullptr;
    faces[path] = face;
    return face;
}

// A TrueType or OpenType file whose table directory points past its end has lost its tail,
// which FreeType notices only when it reads a glyph from there.
std::string truncatedTable(const std::string& path) {
    std::vector<uint8_t> b;
    if (!readFileBytes(path, b) || b.size() < 12) return {};
    auto u32 = [&](size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
    };
    const uint32_t version = u32(0);
    if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565) return {};  // 1.0, OTTO, true
    const size_t tables = size_t(b[4]) << 8 | b[5];
    // The header takes 12 bytes and each table record 16, so 10 tables need at least 172 bytes.
    if (b.size() < 12 + 16 * tables) return "truncated: the table directory is cut short";
    for (size_t i = 0; i < tables; ++i) {
        const size_t entry = 12 + 16 * i;
        // Offset plus length is summed in 64 bits, since in 32 bits 0xFFFFFFF0 + 0x20 would wrap
        // to 0x10 and pass the test.
        if (uint64_t(u32(entry + 8)) + u32(entry + 12) > b.size())
            return "truncated: its '" + std::string(b.begin() + long(entry), b.begin() + long(entry) + 4) +
                   "' table runs past the end of the file";
    }
    return {};
}

// What keeps the font at `path` from drawing text, or "".
std::string fontProblem(const std::string& path) {
    if (std::string truncated = truncatedTable(path); !truncated.empty()) return truncated;
    FT_Error error = 0;
    FT_Face face = faceFor(path, &error);
    if (!face) return "not a font (" + errorText(error) + ")";
    constexpr FT_F26Dot6 kProbeSize = 37 * 64;  // the game's label size
    // Opening a face does not prove that its glyphs load, so one digit is rendered as a trial.
    if ((error = FT_Set_Char_Size(face, 0, kProbeSize, 72, 72)) != 0 ||
        (error = FT_Load_Char(face, '0', FT_LOAD_RENDER)) != 0)
        return "its glyphs cannot be drawn (" + errorText(error) + ")";
    return {};
}

std::vector<std::u32string> splitLines(const std::string& utf8) {
    // Starts with one line, so empty text gives one empty line and a trailing newline adds an
    // empty last line.
    std::vector<std::u32string> lines(1);
    for (size_t i = 0; i < utf8.size();) {
        const auto c = uint8_t(utf8[i]);
        char32_t cp = c;
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A bad lead byte or cut-off sequence costs one replacement character and one byte of
        // input, so decoding resumes at the next byte.
        if (extra < 0 || i + size_t(extra) >= utf8.size()) {
            cp = 0xFFFD;  // invalid lead byte or truncated sequence
            extra = 0;
        } else if (extra > 0) {
            // For the bytes C3 A9, extra is 1 and the mask 0x1F: C3 leaves 3, and 3 * 64 + 0x29 =
            // 233, which is U+00E9.
            cp = c & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (uint8_t(utf8[i + size_t(k)]) & 0x3F);
        }
        i += size_t(extra) + 1;
        if (cp == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(cp);
    }
    return lines;
}

struct Placed {
    FT_UInt index;
    long x;  // pen position, 26.6
};

}  // namespace

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    Label* l = createAutoreleased<Label>();
    if (!l) return nullptr;
    l->fontFile_ = fontFile;
    l->fontSize_ = fontSize;
    l->fontPath_ = assets::resolve(fontFile, fontProblem);
    if (l->fontPath_.empty()) log("missing asset: %s", fontFile.c_str());
    l->text_ = text;
    l->rasterize();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rasterize();
}

void Label::rasterize() {
    // Dropped first, so the early return leaves no stale image behind.
    image_ = Image();
    FT_Face face = fontPath_.empty() ? nullptr : faceFor(fontPath_);
    if (!face || text_.empty() || fontSize_ <= 0 ||
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(fontSize_ * 64)), 72, 72) != 0) {
        setContentSize({0, 0});
        return;
    }
    const long ascender = face->size->metrics.ascender, descender = face->size->metrics.descender;
    // Rounds up from 1/64 pixel; descender is normally negative, so subtracting it adds height.
    // Ascender 1900 and descender -500 give 2463 / 64 = 38 pixels.
    const int lineHeight = int((ascender - descender + 63) / 64);
    const int ascent = int((ascender + 63) / 64);

    // Layout: glyph indices and pen positions per line; the width covers advances and ink.
    std::vector<std::vector<Placed>> layout;
    long width = 0;
    for (const std::u32string& line : splitLines(text_)) {
        std::vector<Placed> placed;
        long pen = 0;
        FT_UInt prev = 0;
        for (char32_t cp : line) {
            const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
            if (prev && index && FT_HAS_KERNING(face)) {
                FT_Vector k{};
                if (FT_Get_Kerning(face, prev, index, FT_KERNING_DEFAULT, &k) == 0) pen += k.x;
            }
            if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
            placed.push_back({index, pen});
            const long inkRight = pen + face->glyph->metrics.horiBearingX + face->glyph->metrics.width;
            pen += face->glyph->advance.x;
            // Ink can reach past the advance, as with a slanted last letter, and would be clipped
            // if pen alone set the width.
            width = std::max({width, pen, inkRight});
            prev = index;
        }
        layout.push_back(std::move(placed));
    }
    const int w = int((width + 63) / 64), h = lineHeight * int(layout.size());
    setContentSize({float(w), float(h)});
    if (w <= 0 || h <= 0) return;

    image_ = Image(w, h);
    for (size_t li = 0; li < layout.size(); ++li) {
        const int baseline = int(li) * lineHeight + ascent;
        for (const Placed& g : layout[li]) {
            // The face has a single glyph slot, overwritten by each load, so the glyph is loaded
            // again here to get its bitmap.
            if (FT_Load_Glyph(face, g.index, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
            // bitmap_top counts upward from the baseline while image rows count downward: baseline
            // 30 and bitmap_top 22 start the glyph at row 8.
            const int ox = int(g.x / 64) + slot->bitmap_left, oy = baseline - slot->bitmap_top;
            for (int y = 0; y < int(bm.rows); ++y) {
                const int ty = oy + y;
                if (ty < 0 || ty >= h) continue;
                const unsigned char* src = bm.buffer + long(y) * bm.pitch;
                for (int x = 0; x < int(bm.width); ++x) {
                    const int tx = ox + x;
                    if (tx < 0 || tx >= w || src[x] == 0) continue;
                    uint8_t* p = image_.at(tx, ty);
                    // Where neighbouring glyphs overlap, the stronger coverage wins, so a faint
                    // edge does not erase solid ink.
                    const uint8_t v = std::max(p[3], uint8_t(src[x]));
                    p[0] = p[1] = p[2] = p[3] = v;  // premultiplied white
                }
            }
        }
    }
}

void Label::draw(RenderContext& ctx, const Affine& world) {
    drawImage(ctx, image_, world, false, getColor(), getOpacity(), kBlendNormal);
}

}  // namespace engine
