// The software rasterizer: blend pairs, flip, rotated coverage, the vector kernels against the
// scalar ones, and render canvases (placement, showing their content, saving).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/journal.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "runner/game_driver.h"

using namespace engine;

namespace {

using Px = std::array<int, 4>;

// Reads red, green, blue and alpha as ints, so results compare directly with brace lists and print
// as numbers. Coordinates are image ones, with row 0 at the top, unlike the design points used for
// drawing.
Px pixel(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Stores the values as given, so callers must pass premultiplied colours within 0 to 255; the cast
// would wrap 256 to 0.
void setPixel(Image& img, int x, int y, Px v) {
    uint8_t* p = img.at(x, y);
    for (int k = 0; k < 4; ++k) p[k] = uint8_t(v[size_t(k)]);
}

Image filled(int w, int h, Px v) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) setPixel(img, x, y, v);
    return img;
}

// Draws img with its bottom-left corner at design point (x, y), unrotated.
void drawAt(Image& target, const Image& img, double x, double y, BlendFunc blend, int opacity = 255,
            bool flip = false) {
    // The context maps design points, whose y counts up, onto the target's rows. In a target 2
    // high, an image 1 high drawn at y = 1 lands on row 0.
    RenderContext ctx = contextFor(target);
    drawImage(ctx, img, Affine::translate(x, y), flip, Color3{}, opacity, blend);
}

// Counts pixels with any alpha at all, so it measures a drawing only on a target that started
// transparent.
int coveredPixels(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) n += pixel(img, x, y)[3] != 0;
    return n;
}

TEST(RenderBlend, SourceAlphaZeroReplacesEachCoveredPixelByTexelTimesAlpha) {
    Image canvas = filled(2, 2, {200, 100, 50, 255});
    Image eraser(2, 1);
    setPixel(eraser, 0, 0, {0, 0, 0, 0});       // transparent
    setPixel(eraser, 1, 0, {64, 32, 16, 128});  // half transparent, premultiplied
    drawAt(canvas, eraser, 0, 1, {gl::SRC_ALPHA, gl::ZERO});  // over the top row
    EXPECT_EQ(pixel(canvas, 0, 0), (Px{0, 0, 0, 0}));
    // Red is 64 * 128 / 255 = 32.1 and alpha 128 * 128 / 255 = 64.2. The old canvas colour adds
    // nothing.
    EXPECT_EQ(pixel(canvas, 1, 0), (Px{32, 16, 8, 64}));  // (c a, a a) / 255
    // The zero target factor acts only where the eraser lies; the bottom row keeps its colour.
    EXPECT_EQ(pixel(canvas, 0, 1), (Px{200, 100, 50, 255}));
    EXPECT_EQ(pixel(canvas, 1, 1), (Px{200, 100, 50, 255}));
}

TEST(RenderBlend, FactorPairsOnPremultipliedValues) {
    const Px dst{40, 80, 120, 160}, src{100, 50, 0, 200};
    struct Case {
        BlendFunc blend;
        Px expected;
    };
    // Products are rounded to nearest, not cut off. In the normal pair, red is 100 + 40 * 55 / 255
    // = 108.6, giving 109, and alpha is 200 + 160 * 55 / 255 = 234.5, giving 235. Sums stop at
    // 255: the alpha of the add would be 360.
    const Case cases[] = {
        {kBlendNormal, {109, 67, 26, 235}},                      // src + dst (255 - sa) / 255
        {{gl::ONE, gl::ONE}, {140, 130, 120, 255}},              // saturating add
        {{gl::ONE, gl::ZERO}, {100, 50, 0, 200}},                // copy
        {{gl::ZERO, gl::ONE}, {40, 80, 120, 160}},               // keep
        {{gl::DST_COLOR, gl::ZERO}, {16, 16, 0, 125}},           // multiply
        {{gl::ONE_MINUS_DST_ALPHA, gl::ONE}, {77, 99, 120, 235}},
        {{gl::ZERO, gl::ONE_MINUS_SRC_COLOR}, {24, 64, 120, 35}},
    };
    for (const Case& c : cases) {
        Image target = filled(1, 1, dst);
        drawAt(target, filled(1, 1, src), 0, 0, c.blend);
        // Hex is the usual notation for GL constants, so a failing pair is easy to recognise.
        EXPECT_EQ(pixel(target, 0, 0), c.expected) << std::hex << c.blend.src << "/" << c.blend.dst;
    }
}

TEST(RenderBlend, HalfTransparentSpriteOverOpaque) {
    Image target = filled(4, 4, {0, 0, 255, 255});
    drawAt(target, filled(2, 2, {255, 0, 0, 255}), 1, 1, kBlendNormal, 128);
    // Opacity 128 turns the red texel into (128, 0, 0, 128); the blue below keeps 255 * 127 / 255
    // = 127, and the alphas add back up to 255.
    EXPECT_EQ(pixel(target, 1, 1), (Px{128, 0, 127, 255}));
    EXPECT_EQ(pixel(target, 2, 2), (Px{128, 0, 127, 255}));
    EXPECT_EQ(pixel(target, 0, 0), (Px{0, 0, 255, 255}));
    EXPECT_EQ(pixel(target, 3, 3), (Px{0, 0, 255, 255}));
}

TEST(RenderBlend, ColourModulatesPremultipliedTexels) {
    Image target(1, 1);
    RenderContext ctx = contextFor(target);
    drawImage(ctx, filled(1, 1, {255, 255, 255, 255}), Affine::identity(), false, Color3{255, 255, 0}, 255,
              kBlendNormal);
    // White times the colour loses its blue, while alpha depends on opacity alone and stays 255.
    EXPECT_EQ(pixel(target, 0, 0), (Px{255, 255, 0, 255}));
}

TEST(RenderFlip, MirrorsTheImageWithinItsRectangle) {
    Image img(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) setPixel(img, x, y, {x * 80, y * 200, 10 + x + 3 * y, 255});
    // One clear pixel is left on every side of the 3x2 image, so a flip that shifted it would show
    // up in the margin.
    Image plain(5, 4), flipped(5, 4);
    drawAt(plain, img, 1, 1, kBlendNormal);
    drawAt(flipped, img, 1, 1, kBlendNormal, 255, true);
    // The image lands on target columns 1..3, rows 1..2 either way.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            EXPECT_EQ(pixel(plain, x, y)[3], inside ? 255 : 0) << x << "," << y;
            // The image is centred on target column 2, so mirroring it within its own rectangle
            // equals mirroring the whole target: column x matches 4 - x.
            EXPECT_EQ(pixel(flipped, x, y), pixel(plain, 4 - x, y)) << x << "," << y;
            if (inside) {
                EXPECT_EQ(pixel(plain, x, y), pixel(img, x - 1, y - 1));
            }
        }
}

TEST(RenderCoverage, RotatedQuadCoversItsArea) {
    Image target(256, 256);
    const Image square = filled(64, 64, {255, 255, 255, 255});
    RenderContext ctx = contextFor(target);
    // Read from right to left: the square's centre moves to the origin, the square turns there,
    // then goes to the middle of the target.
    const Affine world = Affine::translate(128, 128) * Affine::rotateClockwise(45) * Affine::translate(-32, -32);
    drawImage(ctx, square, world, false, Color3{}, 255, kBlendNormal);
    // Turning keeps the area, so about 4096 pixels are covered; the tolerance leaves room for how
    // the slanted edges fall on pixel centres.
    EXPECT_NEAR(coveredPixels(target), 64 * 64, 64);
    const double half = 32 * std::sqrt(2.0);  // centre to a tip of the diamond
    EXPECT_EQ(pixel(target, 128, 128)[3], 255);
    // `half` is about 45.25, so the right tip is near x = 173.25. Column 170 lies inside and
    // column 175, tested below, outside.
    EXPECT_EQ(pixel(target, int(128 + half - 3), 128)[3], 255);
    EXPECT_EQ(pixel(target, 128, int(128 - half + 3))[3], 255);
    EXPECT_EQ(pixel(target, int(128 + half + 2), 128)[3], 0);
    // The unrotated square's corners lie outside the diamond.
    EXPECT_EQ(pixel(target, 128 - 30, 128 - 30)[3], 0);
    // A point is inside the diamond when its x and y distances from the centre add up to at most
    // 45.25; here they make 60.
    EXPECT_EQ(pixel(target, 128 + 30, 128 + 30)[3], 0);
}

TEST(RenderCoverage, AdjacentQuadsTileWithoutGapsOrOverlap) {
    // Two halves of a rotated, scaled rectangle share an edge: every pixel is drawn once.
    Image target(128, 128);
    // With additive blending and texels of value 1, each pixel ends up holding the number of times
    // it was drawn.
    const Image half = filled(20, 40, {1, 1, 1, 1});
    RenderContext ctx = contextFor(target);
    const Affine base = Affine::translate(64, 64) * Affine::rotateClockwise(33) * Affine::scale(1.3, 1.3) *
                        Affine::translate(-20, -20);
    drawImage(ctx, half, base, false, Color3{}, 255, {gl::ONE, gl::ONE});
    // The shift of 20 is applied in the rectangle's own space, before scale and rotation, so the
    // left edge of this half is exactly the right edge of the first.
    drawImage(ctx, half, base * Affine::translate(20, 0), false, Color3{}, 255, {gl::ONE, gl::ONE});
    int covered = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const int a = pixel(target, x, y)[3];
            EXPECT_LE(a, 1) << x << "," << y;
            covered += a;
        }
    // The two halves make a 40x40 square scaled by 1.3 both ways: 1600 * 1.69 = 2704 pixels.
    EXPECT_NEAR(covered, 40 * 40 * 1.69, 60);
}

TEST(RenderKernels, VectorAndScalarGiveTheSameBits) {
    if (!vectorKernelsAvailable()) GTEST_SKIP() << "no vector kernels on this CPU";
    // Neither side is a multiple of a usual vector width, so rows leave leftover pixels for the
    // kernels to handle.
    Image tex(37, 23);
    uint32_t seed = 7;
    for (int y = 0; y < tex.height; ++y)
        for (int x = 0; x < tex.width; ++x) {
            // A fixed seed and wrapping unsigned arithmetic give the same texture on every run, so
            // a failure can be repeated.
            seed = seed * 1103515245u + 12345u;
            const int a = (x + y) % 7 == 0 ? 0 : int(seed >> 24);
            // Colours are scaled by alpha to keep the texels premultiplied: none of them exceeds
            // `a`. Diagonal lines of fully clear texels come from the test above.
            setPixel(tex, x, y, {a * int((seed >> 8) & 255) / 255, a * int((seed >> 16) & 255) / 255, a / 2, a});
        }
    struct Case {
        Affine world;
        bool flip;
        int opacity;
        BlendFunc blend;
    };
    // Covers aligned, turned, grown and shrunk quads, with and without flip and opacity. Some run
    // off the target: the one at (100, -8) is 37 * 4.5 = 166.5 wide on a target 120 wide, and
    // starts below its bottom edge.
    const Case cases[] = {
        {Affine::translate(30, 20), false, 255, kBlendNormal},  // texel-aligned rows
        {Affine::translate(30, 20), true, 180, kBlendNormal},
        {Affine::translate(60, 50) * Affine::rotateClockwise(27) * Affine::scale(2.3, 1.7), false, 200, kBlendNormal},
        {Affine::translate(10.3, 70.6) * Affine::rotateClockwise(-140) * Affine::scale(0.6, 0.9), true, 255,
         kBlendNormal},
        {Affine::translate(-5, 90) * Affine::rotateClockwise(90) * Affine::scale(3, 3), false, 90, {gl::ONE, gl::ONE}},
        {Affine::translate(100, -8) * Affine::scale(4.5, 0.5), false, 255, {gl::ONE, gl::ONE}},
        // The eraser pair, which writes texel times texel alpha whatever the target holds.
        {Affine::translate(30, 20), false, 255, {gl::SRC_ALPHA, gl::ZERO}},
        {Affine::translate(30, 20), true, 140, {gl::SRC_ALPHA, gl::ZERO}},
        {Affine::translate(50, 40) * Affine::rotateClockwise(61) * Affine::scale(1.4, 1.1), false, 255,
         {gl::SRC_ALPHA, gl::ZERO}},
    };
    Image base(120, 100);
    for (int y = 0; y < base.height; ++y)
        for (int x = 0; x < base.width; ++x) setPixel(base, x, y, {x, y, 255 - x, 255});
    int i = 0;
    for (const Case& c : cases) {
        Image scalar = base, vector = base;
        RenderContext cs = contextFor(scalar), cv = contextFor(vector);
        // The switch is not part of the context: it stays in force until set again, so each pass
        // ends with the vector kernels back on.
        setVectorKernelsEnabled(false);
        drawImage(cs, tex, c.world, c.flip, Color3{250, 200, 120}, c.opacity, c.blend);
        setVectorKernelsEnabled(true);
        drawImage(cv, tex, c.world, c.flip, Color3{250, 200, 120}, c.opacity, c.blend);
        // Guards against a case that draws nothing, in which both copies would match without
        // testing a kernel.
        EXPECT_NE(scalar.pixels, base.pixels) << "case " << i;
        EXPECT_EQ(scalar.pixels, vector.pixels) << "case " << i;
        ++i;
    }
}

TEST(RenderKernels, BlackCoverGivesTheScalarBits) {
    if (!vectorKernelsAvailable()) GTEST_SKIP() << "no vector kernels on this CPU";
    Image img(37, 23);  // a pixel count that is no multiple of the vector width
    uint32_t seed = 3;
    // Every byte is random by itself, so the texels here need not be premultiplied.
    for (uint8_t& b : img.pixels) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    // Takes in both ends of the visible range, 1 and 255, the value next to full cover, and two in
    // between.
    for (int alpha : {1, 77, 128, 254, 255}) {
        Image scalar = img, vector = img;
        setVectorKernelsEnabled(false);
        coverBlack(scalar, alpha);
        setVectorKernelsEnabled(true);
        coverBlack(vector, alpha);
        EXPECT_NE(scalar.pixels, img.pixels) << alpha;
        EXPECT_EQ(scalar.pixels, vector.pixels) << alpha;
    }
    Image black = img;
    coverBlack(black, 255);
    // Full cover leaves opaque black whatever was there before, the alpha included.
    EXPECT_EQ(black.pixels, filled(37, 23, {0, 0, 0, 255}).pixels);
}

// Premultiplied texels whose alpha comes from `alpha(x, y)`, colours from a hash.
template <class F>
std::shared_ptr<Image> shaped(int w, int h, F alpha) {
    auto img = std::make_shared<Image>(w, h);
    // Seeding from the size gives differently sized textures different colours, yet the same ones
    // on each run.
    uint32_t seed = uint32_t(w * 131 + h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // `alpha` also gets a hash value from 0 to 255, which some shapes use as the alpha
            // itself and others to pick texels.
            const int a = alpha(x, y, int(seed >> 24));
            setPixel(*img, x, y, {a * int((seed >> 8) & 255) / 255, a * int((seed >> 16) & 255) / 255, a / 3, a});
        }
    return img;
}

TEST(RenderKernels, SkippingTheTransparentPartsOfSharedImagesChangesNoBits) {
    // Shared images skip the pixels whose samples read only transparent texels. Against plain
    // scalar drawing, every way of drawing them must give the same bits, at rims, edges and
    // gaps: a soft disc, a ring (hollow), scattered texels, texels on the border only.
    auto disc = [](int w, int h) {
        return [w, h](int x, int y, int) {
            // Distances are taken at texel centres and scaled so that the rim is at 1. Inside 0.8
            // the disc is opaque, then it fades out: r = 0.9 gives 255 * 0.1 / 0.2, about 127.
            const double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1, r = std::hypot(dx, dy);
            return r >= 1 ? 0 : r < 0.8 ? 255 : int(255 * (1 - r) / 0.2);
        };
    };
    // The ring covers distances of about 10 to 18 from its centre, so it is clear both inside and
    // outside. The scattered texels are roughly 12 in 256. On the border shape, n | 1 keeps the
    // alpha from being zero.
    const std::shared_ptr<Image> textures[] = {
        shaped(64, 48, disc(64, 48)),
        shaped(40, 40, [](int x, int y, int n) { return std::abs(std::hypot(x - 19.5, y - 19.5) - 14) < 4 ? n : 0; }),
        shaped(30, 20, [](int, int, int n) { return n < 12 ? 255 - n : 0; }),
        shaped(24, 16, [](int x, int y, int n) { return x == 0 || y == 15 || x == 23 ? n | 1 : 0; }),
        // Opaque inside a transparent margin, as cut-out art is, with translucent specks in it.
        shaped(50, 31, [](int x, int y, int n) {
            // The specks have alpha 254, one step below opaque, so a kernel that took them for
            // opaque would change the result by very little. Comparing exact bits is what can
            // catch it.
            return x < 3 || y < 2 || x > 46 || y > 28 ? 0 : (x == 20 && y % 5 == 0) || n == 7 ? 254 : 255;
        }),
        shaped(33, 21, [](int, int, int) { return 255; }),  // opaque throughout
    };
    // Shared by two placements, one well inside the target and one across its edge.
    const Affine rotated = Affine::rotateClockwise(33) * Affine::scale(1.3, 1.3);
    // The scales run from 0.4 to 3.7, so neighbouring pixels may skip texels or read the same ones
    // many times. Both matter for where a skipped stretch may begin and end.
    const Affine worlds[] = {
        Affine::translate(80, 60) * rotated * Affine::translate(-20, -20),
        Affine::translate(70, 55) * Affine::rotateClockwise(-45) * Affine::scale(0.4, 0.4),
        Affine::translate(30, 20) * Affine::rotateClockwise(4) * Affine::scale(3.7, 2.9),
        Affine::translate(135, 95) * rotated,                         // partly off the target
        Affine::translate(40.25, 30.5) * Affine::rotateClockwise(90),  // texture rows along target columns
        Affine::translate(20, 30),                                    // texel-aligned rows
        Affine::translate(10.3, 20.7) * Affine::scale(1.7, 1.3),      // texture rows along target rows
        Affine::translate(15, 12) * Affine::scale(0.8, 1),
    };
    struct Look {
        Color3 color;
        int opacity;
    };
    // The first look leaves opaque texels opaque. The second brings even those down to alpha 180,
    // so a shortcut for opaque texels no longer applies.
    const Look looks[] = {{Color3{}, 255}, {Color3{250, 200, 120}, 180}};
    // An opaque target with a different colour in each pixel, so a pixel wrongly skipped or drawn
    // shows up.
    Image base(160, 120);
    for (int y = 0; y < base.height; ++y)
        for (int x = 0; x < base.width; ++x) setPixel(base, x, y, {x, y + 100, 255 - x, 255});
    const bool vec = vectorKernelsAvailable();
    // 6 textures, 8 placements, 2 blends, 2 looks and 2 flips make 384 combinations, each drawn
    // from a fresh copy of the target.
    for (size_t t = 0; t < std::size(textures); ++t)
        for (size_t w = 0; w < std::size(worlds); ++w)
            for (BlendFunc blend : {kBlendNormal, BlendFunc{gl::ONE, gl::ONE}})
                for (const Look& look : looks)
                    for (bool flip : {false, true}) {
                        auto drawn = [&](bool shared, bool vector) {
                            Image target = base;
                            RenderContext ctx = contextFor(target);
                            setVectorKernelsEnabled(vector);
                            // The overload is the point here: passing the shared_ptr lets the
                            // renderer skip clear parts, while passing the plain reference draws
                            // without that.
                            if (shared)
                                drawImage(ctx, std::shared_ptr<const Image>(textures[t]), worlds[w], flip, look.color,
                                          look.opacity, blend);
                            else
                                drawImage(ctx, *textures[t], worlds[w], flip, look.color, look.opacity, blend);
                            setVectorKernelsEnabled(true);
                            return target.pixels;
                        };
                        // Plain scalar drawing is the reference that the other three ways must
                        // match.
                        const auto expected = drawn(false, false);
                        const std::string where = "texture " + std::to_string(t) + ", world " + std::to_string(w) +
                                                  ", opacity " + std::to_string(look.opacity) + (flip ? ", flipped" : "");
                        // Plain truth checks keep a failure down to the text in `where`, instead
                        // of printing vectors of 76800 bytes.
                        EXPECT_TRUE(expected != base.pixels) << where;
                        EXPECT_TRUE(drawn(true, false) == expected) << where << ": shared, scalar";
                        // Without vector kernels only the shared scalar drawing is compared.
                        if (vec) {
                            EXPECT_TRUE(drawn(false, true) == expected) << where << ": vector";
                            EXPECT_TRUE(drawn(true, true) == expected) << where << ": shared, vector";
                        }
                    }
}

TEST(RenderKernels, TransparentEraserClearsWhatItCovers) {
    // A shared eraser that is transparent throughout writes zeros without sampling; it must
    // cover exactly the pixels the sampling kernels write.
    auto clear = std::make_shared<Image>(40, 40);
    Image base(160, 120);
    for (int y = 0; y < base.height; ++y)
        for (int x = 0; x < base.width; ++x) setPixel(base, x, y, {x, y, 255 - x, 255});
    const Affine worlds[] = {
        Affine::translate(80, 60) * Affine::rotateClockwise(37) * Affine::translate(-20, -20),
        Affine::translate(10.5, 70.25) * Affine::scale(1.6, 0.7),
        Affine::translate(140, -10),  // texel-aligned, partly off the target
    };
    for (const Affine& world : worlds)
        for (bool vector : {false, true}) {
            Image plain = base, shared = base;
            RenderContext cp = contextFor(plain), cs = contextFor(shared);
            setVectorKernelsEnabled(vector);
            // Opacity 200 changes nothing, since a zero texel stays zero. It shows that the
            // shortcut does not depend on full opacity.
            drawImage(cp, *clear, world, false, Color3{}, 200, {gl::SRC_ALPHA, gl::ZERO});
            drawImage(cs, std::shared_ptr<const Image>(clear), world, false, Color3{}, 200, {gl::SRC_ALPHA, gl::ZERO});
            setVectorKernelsEnabled(true);
            // The target must really have lost pixels, or equal results would say nothing about
            // coverage.
            EXPECT_NE(plain.pixels, base.pixels);
            EXPECT_EQ(shared.pixels, plain.pixels) << (vector ? "vector" : "scalar");
        }
}

TEST(RenderKernels, AnImageAtTheAddressOfAFreedOneIsMeasuredAfresh) {
    // Both images live in the same storage, the second made after the first died.
    alignas(Image) static unsigned char storage[sizeof(Image)];
    auto inStorage = [](int w, int h) {
        // Placement new puts each image at the same address. The deleter only runs the destructor,
        // because static storage must not be passed to delete. Only one such image may be alive at
        // a time.
        return std::shared_ptr<Image>(new (storage) Image(w, h), [](Image* p) { p->~Image(); });
    };
    Image target(8, 8);
    RenderContext ctx = contextFor(target);
    // The temporary shared_ptr dies at the end of this statement, which frees the storage for the
    // red image.
    drawImage(ctx, std::shared_ptr<const Image>(inStorage(4, 4)), Affine::translate(2, 2), false, Color3{}, 255,
              kBlendNormal);  // all clear
    EXPECT_EQ(coveredPixels(target), 0);
    std::shared_ptr<Image> red = inStorage(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) setPixel(*red, x, y, {255, 0, 0, 255});
    // Anything remembered for this address would still say "all clear" and make the red image
    // vanish, so what is known about an image must not outlive it.
    drawImage(ctx, std::shared_ptr<const Image>(red), Affine::translate(2, 2), false, Color3{}, 255, kBlendNormal);
    EXPECT_EQ(coveredPixels(target), 16);
    // The 4x4 image at (2, 2) fills columns and rows 2 to 5 of the 8x8 target.
    EXPECT_EQ(pixel(target, 3, 3), (Px{255, 0, 0, 255}));
}

// ---- The generated pictures the renderer draws fastest when opaque ----

TEST(RenderPlaceholders, BackgroundsAreOpaqueAndCutOutsOpaqueInsideAClearMargin) {
    auto alphas = [](const std::string& name) {
        Image img;
        // The lambda returns a value, so a fatal ASSERT cannot be used in it. A failed load gives
        // back an empty image, and the callers' own ASSERTs stop the test.
        EXPECT_TRUE(loadImageFile(std::string(LARKSPUR_ASSET_DIR) + "/" + name, img)) << name;
        return img;
    };
    const Image bg = alphas("lvl1_bg.png");
    ASSERT_EQ(bg.width, 1024);
    int translucent = 0;
    // Starts at byte 3 and steps by 4, so it visits only the alpha of each pixel.
    for (size_t i = 3; i < bg.pixels.size(); i += 4) translucent += bg.pixels[i] != 255;
    EXPECT_EQ(translucent, 0);
    for (const char* name : {"BRUSH_THUMB.png", "level_back-ground.png", "top1.png"}) {
        SCOPED_TRACE(name);
        const Image img = alphas(name);
        // On an empty image the coordinates below would become -1.
        ASSERT_FALSE(img.empty());
        const int w = img.width, h = img.height;
        // Two opposite corners and the middle of two edges must be clear.
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, h - 1}, {w / 2, 0}, {0, h / 2}}) EXPECT_EQ(img.at(x, y)[3], 0);
        // The centre and two points an eighth of the way in from opposite corners must be opaque:
        // in an image 80 wide these are columns 10 and 69.
        for (auto [x, y] : {std::pair{w / 2, h / 2}, {w / 8, h / 8}, {w - 1 - w / 8, h - 1 - h / 8}})
            EXPECT_EQ(img.at(x, y)[3], 255) << x << "," << y;
    }
}

// ---- Canvases ----

class RenderCanvasTest : public ::testing::Test {
protected:
    // A folder of this process's own: ctest runs the tests of this fixture in parallel.
    std::string dir = [] {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/larkspur-render-XXXXXX";
        const char* made = mkdtemp(tmpl);
        return std::string(made ? made : "/tmp");
    }();
    // Must stay below `dir`: members are initialised in order of declaration, and options() writes
    // the images into that folder.
    GameDriver d{options()};
    Scene* scene = nullptr;

    DriverOptions options() {
        std::filesystem::create_directories(dir);
        // An opaque 4x4 red image and a fully transparent 2x2 one.
        writePng(dir + "/red.png", filled(4, 4, {255, 0, 0, 255}));
        writePng(dir + "/clear.png", Image(2, 2));
        DriverOptions o;
        // The only asset folder, so the names used by these tests resolve to the two images
        // written above.
        o.assetDirs = {dir};
        return o;
    }
    void SetUp() override {
        scene = Scene::create();
        Stage::get().runWithScene(scene);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

TEST_F(RenderCanvasTest, DrawsNodesWithTheirScenePlacement) {
    RenderCanvas* canvas = RenderCanvas::create(8, 6);
    EXPECT_EQ(canvas->getContentSize(), Size(8, 6));
    EXPECT_EQ(canvas->getAnchorPoint(), Vec2(0.5f, 0.5f));
    Node* parent = Node::create();
    // The sprite's centre ends up at (2 + 2, 1 + 2) = (4, 3), the middle of the canvas, so
    // ignoring the parent would shift the red square.
    parent->setPosition(2, 1);
    scene->addChild(parent);
    Sprite* s = Sprite::create("red.png");
    s->setPosition(2, 2);  // covers design x 2..6, y 1..5 through the parent
    parent->addChild(s);
    Sprite* hidden = Sprite::create("red.png");
    hidden->setVisible(false);
    hidden->setPosition(2, 2);

    canvas->begin();
    canvas->drawNode(s);
    canvas->drawNode(hidden);  // a parentless node would use its own transform: here (0..4, 0..4)
    canvas->end();
    const Image& img = canvas->image();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // Design y 1 to 5 in a canvas 6 high becomes rows 1 to 4, as the rows count down from
            // the top.
            const bool inside = x >= 2 && x < 6 && y >= 6 - 5 && y < 6 - 1;  // row 0 is the top
            const Px expected = inside ? Px{255, 0, 0, 255} : Px{0, 0, 0, 0};
            EXPECT_EQ(pixel(img, x, y), expected) << x << "," << y;
        }

    // As a node, centred over the design canvas, it shows its content pixel for pixel.
    canvas->setPosition(4, 3);
    Image shown(8, 6);
    RenderContext ctx = contextFor(shown);
    renderTree(canvas, ctx);
    // Also shows that the canvas is not turned upside down when it is drawn as a node.
    EXPECT_EQ(shown.pixels, img.pixels);
}

TEST_F(RenderCanvasTest, EraserSpriteMakesTheCanvasTransparent) {
    RenderCanvas* canvas = RenderCanvas::create(4, 4);
    canvas->clear({10, 20, 30, 255});
    Sprite* eraser = Sprite::create("clear.png");
    eraser->setBlendFunc({gl::SRC_ALPHA, gl::ZERO});
    eraser->setPosition(1, 3);  // design 0..2 x 2..4: the top-left quarter
    canvas->drawNode(eraser);
    // A reference, not a copy, so the check after the last clear() sees the new content.
    const Image& img = canvas->image();
    EXPECT_EQ(pixel(img, 0, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(pixel(img, 1, 1), (Px{0, 0, 0, 0}));
    // The first pixels to the right of and below the erased quarter keep the clear colour.
    EXPECT_EQ(pixel(img, 2, 1), (Px{10, 20, 30, 255}));
    EXPECT_EQ(pixel(img, 1, 2), (Px{10, 20, 30, 255}));
    canvas->clear({0, 0, 0, 0});
    EXPECT_EQ(coveredPixels(img), 0);
}

TEST_F(RenderCanvasTest, ShowsWhatItHoldsSinceItsLastClear) {
    // A canvas blank since its creation or a transparent clear is skipped when drawn; one filled
    // by a draw or an opaque clear shows.
    RenderCanvas* canvas = RenderCanvas::create(4, 4);
    canvas->setPosition(2, 2);
    auto shown = [&] {
        // A fresh opaque blue target for each call, so (0, 0, 40, 255) means that the canvas added
        // nothing.
        Image target = filled(4, 4, {0, 0, 40, 255});
        RenderContext ctx = contextFor(target);
        renderTree(canvas, ctx);
        return pixel(target, 1, 1);
    };
    EXPECT_EQ(shown(), (Px{0, 0, 40, 255}));
    canvas->clear({200, 0, 0, 255});
    EXPECT_EQ(shown(), (Px{200, 0, 0, 255}));
    // The colour has red in it but no alpha; none of that red may reach the target.
    canvas->clear({200, 0, 0, 0});
    EXPECT_EQ(shown(), (Px{0, 0, 40, 255}));
    Sprite* s = Sprite::create("red.png");
    s->setPosition(2, 2);
    canvas->drawNode(s);
    EXPECT_EQ(shown(), (Px{255, 0, 0, 255}));
}

TEST_F(RenderCanvasTest, SaveWritesThePngInTheRenderPhaseOfTheSameFrame) {
    std::vector<std::string> calls;
    std::string savedPath;
    // Tags each event with the frame it happens in, which is what the expected strings compare.
    auto at = [&](const std::string& what) { calls.push_back(what + "@" + std::to_string(d.frame())); };
    scene->scheduleOnce(
        [&] {
            RenderCanvas* canvas = RenderCanvas::create(8, 6);  // kept alive only by the save
            // The sprite has no parent, so its own position places it, covering design x 2 to 6
            // and y 1 to 5.
            Sprite* s = Sprite::create("red.png");
            s->setPosition(4, 3);
            canvas->drawNode(s);
            canvas->saveToFile("shot.png", [&](RenderCanvas* c, const std::string& path) {
                at("saved");
                savedPath = path;
                EXPECT_EQ(c->image().width, 8);
                EXPECT_TRUE(std::filesystem::exists(path));
            });
            // Scheduled during frame 1 with no delay, yet it runs in frame 2; "saved" comes before
            // it.
            scene->scheduleOnce([&] { at("next"); }, 0, "next");
            at("requested");
        },
        0, "shoot");
    d.frames(1);
    // The save callback does not run inside saveToFile(): "requested" is recorded first, and the
    // save follows within the same frame.
    ASSERT_EQ(calls, (std::vector<std::string>{"requested@1", "saved@1"}));
    d.frames(1);
    EXPECT_EQ(calls.back(), "next@2");

    EXPECT_EQ(savedPath, d.writableDir() + "/shot.png");
    EXPECT_TRUE(d.has("file", savedPath));
    Image back;
    // Reading the file back checks what was written to disk, not just the canvas in memory.
    ASSERT_TRUE(loadImageFile(savedPath, back));
    EXPECT_EQ(back.width, 8);
    EXPECT_EQ(back.height, 6);
    // Opposite corners lie outside the sprite and must have kept their transparency in the PNG.
    EXPECT_EQ(pixel(back, 0, 0)[3], 0);
    EXPECT_EQ(pixel(back, 7, 5)[3], 0);
    EXPECT_EQ(pixel(back, 3, 3), (Px{255, 0, 0, 255}));
}

TEST_F(RenderCanvasTest, FailedWriteStillCallsBackAndLogs) {
    // A PNG cannot have zero width or height, so this canvas makes the write fail without touching
    // the disk's permissions.
    RenderCanvas* canvas = RenderCanvas::create(0, 0);
    EXPECT_EQ(canvas->getContentSize(), Size(0, 0));
    // Drawing into a canvas without pixels must do no harm.
    canvas->drawNode(Sprite::create("red.png"));
    int called = 0;
    std::string path;
    canvas->saveToFile("empty.png", [&](RenderCanvas*, const std::string& p) {
        ++called;
        path = p;
    });
    // Even a save that is going to fail reports back only when the frame runs, never from inside
    // the call.
    EXPECT_EQ(called, 0);
    // Only lines recorded after this mark are looked at below.
    const size_t mark = d.mark();
    d.frames(1);
    EXPECT_EQ(called, 1);
    // The callback gets the intended path even though no file was made, so a caller cannot take
    // the call itself as proof of success.
    EXPECT_EQ(path, d.writableDir() + "/empty.png");
    EXPECT_TRUE(d.lines("file", mark).empty());
    const auto logs = d.lines("log", mark);
    ASSERT_EQ(logs.size(), 1u);
    // rfind with position 0 tests for a prefix; the reason after the colon is left open and
    // printed if the check fails.
    EXPECT_EQ(logs[0].rfind("save failed: " + path + ": ", 0), 0u) << logs[0];
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
