#pragma once
// PNG reading without libpng: the chunk layout (checked before any pixel is decoded) and a fast
// decode of the common kinds (8-bit samples, not interlaced) that gives libpng's pixels exactly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/image.h"

namespace engine {

// Largest width or height accepted from a file, and the largest pixel count (64 MiB decoded).
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = 4096ull * 4096ull;

struct PngLayout {
    uint32_t width = 0, height = 0;
    int depth = 0, color = 0, interlace = 0;
    uint8_t palette[256 * 3] = {};
    int paletteSize = 0;
    uint8_t alphas[256];  // palette transparency, 255 past the tRNS entries
    bool hasTrns = false;
    uint16_t trnsKey[3] = {};  // grey (one sample) or RGB key colour
    std::vector<std::pair<size_t, size_t>> idat;  // offset and length of each IDAT chunk's data
    // Something the fast decode leaves to libpng (an unusual or damaged ancillary chunk).
    bool unusual = false;
};

// Walks the chunks up to the end of the image data: signature, header, palette, transparency,
// CRCs of the critical chunks, and enough compressed data for the declared size. Returns what is
// wrong, or "" when nothing is. Stops at the first chunk after the image data, as libpng does.
std::string readLayout(const uint8_t* data, size_t size, PngLayout& layout);

// Decodes a file whose layout was read, premultiplied. False when the file is of a kind it does
// not handle or anything about its data is unusual: libpng then decides.
bool decodeFast(const uint8_t* data, const PngLayout& layout, Image& out);

// Premultiplies n RGBA pixels from src into dst (dst may be src, or overlap it from below).
void premultiplyRow(const uint8_t* src, uint8_t* dst, size_t n);

}  // namespace engine
