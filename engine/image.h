#pragma once
// RGBA8 images (premultiplied alpha), decoded by content, written as PNG.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    // Premultiplied RGBA8, row 0 is the top row.
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    bool empty() const { return width <= 0 || height <= 0; }
};

// Decodes PNG data by its signature (the file name's extension plays no part).
// Returns false for data that is not a readable image, and says why in `error`.
bool decodeImage(const std::vector<uint8_t>& bytes, Image& out);
bool decodeImage(const std::vector<uint8_t>& bytes, Image& out, std::string* error);
// What is wrong with PNG data that shows without decoding its pixels (not a PNG, truncated,
// damaged chunks, a size too large or not backed by enough data), or "" with its size.
std::string checkImage(const std::vector<uint8_t>& bytes, int* width = nullptr, int* height = nullptr);
// The decode through libpng alone, for data that passed checkImage: the yardstick of the fast
// path, and what decides every file that path leaves alone.
bool decodePngReference(const std::vector<uint8_t>& bytes, Image& out, std::string* error = nullptr);
bool loadImageFile(const std::string& path, Image& out);

// Writes a PNG with alpha (straight alpha, top row first). Returns false and
// fills `error` when the file cannot be written.
bool writePng(const std::string& path, const Image& img, std::string* error = nullptr);
bool encodePng(const Image& img, std::vector<uint8_t>& out);

// Helpers for embedded particle textures: base64 text and gzip/zlib data.
std::vector<uint8_t> base64Decode(const std::string& text);
// The most inflateAny produces: far beyond any particle texture.
constexpr size_t kMaxInflatedBytes = size_t(32) << 20;
// Inflates gzip or zlib data into `out`. Returns false (leaving `out` as it was, and saying why
// in `error`) for a broken stream or one that would inflate beyond kMaxInflatedBytes.
bool inflateAny(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, std::string* error = nullptr);

bool readFileBytes(const std::string& path, std::vector<uint8_t>& out);

}  // namespace engine
