/*
 * Turns PNG bytes into premultiplied RGBA8 images and back, and holds the base64, inflate and file
 * reading helpers. A decode first checks the chunk layout, then tries the fast path and falls back
 * to libpng. Writing undoes the premultiplication in a copy, encodes in memory and only then opens
 * the file. libpng reports errors by a long jump, so the functions that it jumps back to own no
 * buffers; their callers do. The libpng decode, the encoder, the inflater and the file reader hand
 * over their output only on success.
 */
#include "engine/image.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/png_fast.h"

namespace engine {
namespace {

constexpr png_uint_32 kMaxDimension = kMaxImageSide;

// A read cursor over bytes owned by the caller; pos never passes size.
struct ReadSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// libpng requires that an error handler does not return. The message is stored first, then the
// jump lands at the setjmp of readPng() or writePngRows().
void onPngError(png_structp png, png_const_charp message) {
    if (auto* error = static_cast<std::string*>(png_get_error_ptr(png))) *error = message;
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
    // Comparing with the bytes left, rather than adding count to pos, cannot overflow.
    if (src->size - src->pos < count) png_error(png, "truncated PNG data");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

void writeToVector(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void flushNothing(png_structp) {}

// All state that must survive a longjmp lives in the caller's frame.
bool readPng(png_structp png, png_infop info, Image& img, std::vector<png_bytep>& rows) {
    // setjmp returns 0 at first and nonzero after an error. The image and rows are references, so
    // the caller frees them normally after a jump.
    if (setjmp(png_jmpbuf(png))) return false;

    // Must come before png_read_info, which then rejects a larger size before any pixel memory is
    // allocated.
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    // These steps bring every colour type to 8-bit RGBA: palettes and grey become RGB, tRNS
    // transparency becomes an alpha channel and 16-bit samples are scaled to 8.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Images with no transparency at all get an opaque alpha byte after each RGB triple.
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // libpng will write whole rows straight into the image, so a row of any other length would
    // miss or overrun its place.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");

    img = Image(int(width), int(height));
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = img.at(0, int(y));
    png_read_image(png, rows.data());
    return true;
}

bool writePngRows(png_structp png, png_infop info, const Image& img, std::vector<uint8_t>& straight,
                  std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);

    // Works on a copy because the file needs straight alpha while img stays premultiplied.
    straight = img.pixels;
    uint8_t* const end = straight.data() + straight.size();
    for (uint8_t* p = straight.data(); p != end; p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        // Avoids dividing by zero below.
        if (a == 0) {
            p[0] = p[1] = p[2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            // Adding a / 2 rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. A colour above its alpha would exceed 255 and is clamped.
            const unsigned v = (unsigned(p[c]) * 255 + a / 2) / a;
            p[c] = uint8_t(v > 255 ? 255 : v);
        }
    }
    rows.resize(size_t(img.height));
    for (int y = 0; y < img.height; ++y) rows[size_t(y)] = &straight[size_t(y) * size_t(img.width) * 4];

    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

bool encodePngWithError(const Image& img, std::vector<uint8_t>& out, std::string& error) {
    if (img.empty()) {
        error = "cannot write an empty image (" + std::to_string(img.width) + "x" +
                std::to_string(img.height) + ")";
        return false;
    }
    // The same limit as in readPng(), so that a written file can be read back.
    if (img.width > int(kMaxDimension) || img.height > int(kMaxDimension)) {
        error = "image too large to write (" + std::to_string(img.width) + "x" +
                std::to_string(img.height) + ")";
        return false;
    }
    // The row pointers are computed from width and height, so the buffer must hold exactly that
    // many bytes.
    if (img.pixels.size() != size_t(img.width) * size_t(img.height) * 4) {
        error = "pixel buffer does not match the image size";
        return false;
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (!png) {
        error = "cannot create PNG writer";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "cannot create PNG writer";
        return false;
    }
    // These live here and not in writePngRows(), so they are still destroyed properly after a long
    // jump out of libpng.
    std::vector<uint8_t> encoded;
    std::vector<uint8_t> straight;
    std::vector<png_bytep> rows;
    png_set_write_fn(png, &encoded, writeToVector, flushNothing);
    const bool ok = writePngRows(png, info, img, straight, rows);
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        if (error.empty()) error = "PNG encoding failed";
        return false;
    }
    out = std::move(encoded);
    return true;
}

}  // namespace

bool decodeImage(const std::vector<uint8_t>& bytes, Image& out) { return decodeImage(bytes, out, nullptr); }

bool decodeImage(const std::vector<uint8_t>& bytes, Image& out, std::string* error) {
    PngLayout layout;
    std::string what = readLayout(bytes.data(), bytes.size(), layout);
    if (what.empty()) {
        // If the fast path declines, libpng decides, and its reason is the one reported.
        if (decodeFast(bytes.data(), layout, out)) return true;
        if (decodePngReference(bytes, out, &what)) return true;
    }
    if (error) *error = what;
    return false;
}

std::string checkImage(const std::vector<uint8_t>& bytes, int* width, int* height) {
    PngLayout layout;
    std::string what = readLayout(bytes.data(), bytes.size(), layout);
    if (what.empty()) {
        // The size is written only for data that passed; on failure both outputs keep their old
        // values.
        if (width) *width = int(layout.width);
        if (height) *height = int(layout.height);
    }
    return what;
}

bool decodePngReference(const std::vector<uint8_t>& bytes, Image& out, std::string* error) {
    std::string reason;
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // png_sig_cmp returns 0 on a match and reads 8 bytes, hence the length test before it.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail("not a PNG file");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, onPngError, onPngWarning);
    if (!png) return fail("cannot create PNG reader");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return fail("cannot create PNG reader");
    }
    ReadSource src{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &src, readFromMemory);
    Image img;
    std::vector<png_bytep> rows;
    const bool ok = readPng(png, info, img, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return fail(reason.empty() ? "cannot decode the PNG data" : reason.c_str());
    // Done in place, with the pixel count as the length. PNG stores straight alpha, while Image
    // holds premultiplied.
    premultiplyRow(img.pixels.data(), img.pixels.data(), img.pixels.size() / 4);
    out = std::move(img);
    return true;
}

bool loadImageFile(const std::string& path, Image& out) {
    std::vector<uint8_t> bytes;
    return readFileBytes(path, bytes) && decodeImage(bytes, out);
}

bool encodePng(const Image& img, std::vector<uint8_t>& out) {
    std::string error;
    return encodePngWithError(img, out, error);
}

bool writePng(const std::string& path, const Image& img, std::string* error) {
    std::string reason;
    std::vector<uint8_t> encoded;
    // Encoding comes before fopen, so an image that cannot be encoded leaves an existing file at
    // the path untouched.
    if (!encodePngWithError(img, encoded, reason)) {
        if (error) *error = reason + ": " + path;
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot open " + path + " for writing: " + std::strerror(errno);
        return false;
    }
    const size_t written = std::fwrite(encoded.data(), 1, encoded.size(), f);
    // Saved at once because fclose may overwrite errno.
    const int writeErrno = errno;
    // fclose flushes buffered data, so a full disk may show up only here.
    const bool closed = std::fclose(f) == 0;
    if (written != encoded.size() || !closed) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(written != encoded.size() ? writeErrno : errno);
        // Leaves no partly written PNG behind.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// Gathers 6 bits per character and emits a byte whenever 8 are ready. "TWFu" holds 19, 22, 5, 46
// and gives 77, 97, 110; "TQ==" gives 77 and drops the 4 spare bits. Both the standard and the URL
// alphabet are accepted, and unknown characters are skipped.
std::vector<uint8_t> base64Decode(const std::string& text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    for (const char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+' || ch == '-') v = 62;
        else if (ch == '/' || ch == '_') v = 63;
        else if (ch == '=') break;
        else continue;  // whitespace and line breaks inside the text
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
            // Keeps only the bits not yet emitted, so acc never holds more than 12 bits.
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

bool inflateAny(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (in.empty()) return fail("no data");
    // avail_in is a uInt, so a larger size would be cut off in the cast.
    if (in.size() > size_t(uInt(-1))) return fail("more compressed data than zlib takes at once");
    z_stream zs{};
    // 15 asks for the largest window, and adding 32 makes zlib detect a gzip or zlib header by
    // itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return fail("zlib cannot start");
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());

    std::vector<uint8_t> result;
    uint8_t chunk[16384];
    int rc;
    do {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Input that runs out before the stream's end yields Z_BUF_ERROR and leaves the loop here.
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const size_t n = sizeof chunk - zs.avail_out;
        // Checked before the chunk is appended, so a small input that expands hugely cannot grow
        // the result past the limit; exactly 32 MiB still passes.
        if (result.size() + n > kMaxInflatedBytes) {
            inflateEnd(&zs);
            return fail("inflates to more than " + std::to_string(kMaxInflatedBytes >> 20) + " MiB");
        }
        result.insert(result.end(), chunk, chunk + n);
    } while (rc != Z_STREAM_END);
    const std::string message = zs.msg ? zs.msg : rc == Z_BUF_ERROR ? "the data ends early" : "not gzip or zlib data";
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return fail("broken gzip or zlib data (" + message + ")");
    out = std::move(result);
    return true;
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error, and ferror tells them apart. An empty file
    // succeeds with no bytes.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return false;
    out = std::move(data);
    return true;
}

}  // namespace engine
