/*
 * Checks the image code from raw bytes up to asset files on disk. PNGs are built in memory, either
 * through libpng from raw rows or chunk by chunk with hand-made CRCs, then decoded and compared
 * with known pixels, with libpng's own result or with an exact error text. Decoded pixels are
 * premultiplied RGBA, while written files hold straight alpha, so several tests turn on the
 * rounding between the two. The last tests read the asset folder and its manifest, and need those
 * assets to have been generated first.
 */
#include "engine/image.h"

#include "engine/png_fast.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::Image;

namespace {

// Callers append "/" and a file name to these, so neither needs a trailing slash.
const std::string kAssetDir = LARKSPUR_ASSET_DIR;
const std::string kSourceDir = LARKSPUR_SOURCE_DIR;

using Px = std::array<uint8_t, 4>;

// Copies the four bytes into an array so that a whole pixel can be compared and printed at once.
// The caller must keep x and y inside the image.
Px pixel(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Input for encodeRaw. The test tables fill it by position, so the order of the fields matters.
// Interlaced pictures also give their rows in plain top-to-bottom order, since libpng splits them
// into passes.
struct RawPng {
    int width, height, colorType, bitDepth;
    bool interlaced;
    std::vector<uint8_t> rows;  // packed rows, 16-bit samples big-endian
    std::vector<png_color> palette;
    // Alpha for the first palette entries. It may be shorter than the palette, and the entries
    // beyond it stay opaque.
    std::vector<uint8_t> trns;
    // Negative means no key, because 0 is itself a valid grey value to make transparent.
    int transparentGray = -1;
    int filters = 0;          // PNG_FILTER_* flags to force, 0: libpng's choice
    bool manyChunks = false;  // image data split into small IDAT chunks
};

// libpng's write callback, called repeatedly as output is produced. The io pointer is the vector
// handed to png_set_write_fn, which must outlive the writing.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Encodes `raw` with libpng as given, so the decoder sees every format.
bool encodeRaw(const RawPng& raw, std::vector<uint8_t>& out, std::vector<png_bytep>& rowPtrs) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error inside libpng jumps back here with a non-zero value. Jumping back over the
    // construction of a local vector would skip its destructor, which is why the row pointers live
    // in the caller's vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    if (raw.filters) png_set_filter(png, 0, raw.filters);
    // A 64-byte buffer makes libpng emit an IDAT chunk each time it fills, so the decoder has to
    // join the compressed stream across chunk borders.
    if (raw.manyChunks) png_set_compression_buffer_size(png, 64);
    png_set_IHDR(png, info, raw.width, raw.height, raw.bitDepth, raw.colorType,
                 raw.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!raw.palette.empty()) png_set_PLTE(png, info, raw.palette.data(), int(raw.palette.size()));
    if (!raw.trns.empty()) png_set_tRNS(png, info, raw.trns.data(), int(raw.trns.size()), nullptr);
    // A grey key travels in the colour argument, with no alpha array and a count of 0, unlike the
    // palette alphas above.
    if (raw.transparentGray >= 0) {
        png_color_16 key{};
        key.gray = png_uint_16(raw.transparentGray);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // The row length is derived, not given: 18 bytes for a 2x3 RGB picture make 6 per row. The
    // height must not be 0, and `rows` must hold a whole number of equal rows.
    const size_t stride = raw.rows.size() / size_t(raw.height);
    for (int y = 0; y < raw.height; ++y)
        rowPtrs.push_back(const_cast<png_bytep>(raw.rows.data()) + size_t(y) * stride);
    png_write_info(png, info);
    // Takes the pointers to all rows at once because an interlaced picture is passed over several
    // times.
    png_write_image(png, rowPtrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Owns the buffers encodeRaw fills. A failed encode marks the test as failed but still returns
// whatever was written so far.
std::vector<uint8_t> pngOf(const RawPng& raw) {
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows;
    EXPECT_TRUE(encodeRaw(raw, out, rows));
    return out;
}

// No colour byte exceeds its alpha, as premultiplied data requires. The pixels cover clear,
// opaque, half and very low alpha, where rounding is hardest. Index 4 lands at x = 4 % 3 = 1, y =
// 4 / 3 = 1.
Image smallPremultiplied() {
    Image img(3, 2);
    const Px px[6] = {{0, 0, 0, 0},    {255, 0, 0, 255}, {64, 32, 0, 128},
                      {10, 20, 30, 40}, {1, 1, 1, 1},     {200, 200, 200, 200}};
    for (int i = 0; i < 6; ++i) std::copy(px[i].begin(), px[i].end(), img.at(i % 3, i / 3));
    return img;
}

// Gives each test a folder of its own. The process id and test name in the path keep tests that
// run in parallel apart.
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("image_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an earlier run that had the same process id and did not reach
        // TearDown.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Width and height stay 0 for rows that are not images.
struct ManifestRow {
    std::string name, kind;
    int width = 0, height = 0;
};

// Reads the tab-separated asset list. A file that cannot be opened gives an empty list, so callers
// must check the row count or their loops would pass without testing anything.
std::vector<ManifestRow> readManifest() {
    std::ifstream in(kSourceDir + "/assets/manifest.tsv");
    std::vector<ManifestRow> rows;
    std::string line;
    std::getline(in, line);  // header: name kind used_in role width height note
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> cols;
        size_t start = 0, tab;
        while ((tab = line.find('\t', start)) != std::string::npos) {
            cols.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        // The last column has no tab after it, so the loop leaves it for this line.
        cols.push_back(line.substr(start));
        // Columns 4 and 5 are read below, so a shorter row is dropped.
        if (cols.size() < 6) continue;
        ManifestRow r{cols[0], cols[1]};
        // std::stoi throws on text that is not a number, so the sizes are parsed for image rows
        // alone.
        if (r.kind == "image") r.width = std::stoi(cols[4]), r.height = std::stoi(cols[5]);
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

TEST(ImageDecode, EveryPngFormatBecomesPremultipliedRgba) {
    struct Case {
        const char* what;
        RawPng raw;
        std::vector<Px> expected;  // row-major
    };
    // Some values worked out: the byte 0x40 is 01 in its top two bits, so black then white.
    // Palette entry 0 has alpha 128, and 255 * 128 / 255 = 128; entry 1 has no tRNS byte and stays
    // opaque. Grey 200 with alpha 0 loses its colour entirely. The 16-bit alpha 0x8000 becomes
    // 128.
    const Case cases[] = {
        {"gray 1-bit", {2, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0x40}, {}, {}}, {{0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"palette with tRNS",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1}, {{255, 0, 0}, {0, 255, 0}}, {128}},
         {{128, 0, 0, 128}, {0, 255, 0, 255}}},
        {"gray with a transparent value", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {7, 9}, {}, {}, 7},
         {{0, 0, 0, 0}, {9, 9, 9, 255}}},
        {"gray + alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {200, 0, 100, 255}, {}, {}},
         {{0, 0, 0, 0}, {100, 100, 100, 255}}},
        {"RGBA 16-bit",
         {1, 1, PNG_COLOR_TYPE_RGBA, 16, false, {0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0x00}, {}, {}},
         {{128, 0, 0, 128}}},
        {"RGB interlaced, bottom row distinct",
         {2, 3, PNG_COLOR_TYPE_RGB, 8, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, {}, {}},
         {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {10, 11, 12, 255}, {13, 14, 15, 255}, {16, 17, 18, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img;
        ASSERT_TRUE(engine::decodeImage(pngOf(c.raw), img));
        ASSERT_EQ(img.width, c.raw.width);
        ASSERT_EQ(img.height, c.raw.height);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(pixel(img, int(i) % img.width, int(i) / img.width), c.expected[i]) << "pixel " << i;
    }
}

// Covers no bytes, another format's signature, a bare PNG signature and half a file. Each case
// decodes into a new Image, which must still be empty after the failure.
TEST(ImageDecode, RejectsDataThatIsNotAWholePng) {
    std::vector<uint8_t> valid;
    ASSERT_TRUE(engine::encodePng(smallPremultiplied(), valid));
    const std::vector<uint8_t> cases[] = {
        {},
        {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0},
        {valid.begin(), valid.begin() + 8},
        {valid.begin(), valid.begin() + long(valid.size() / 2)},
    };
    for (const auto& bytes : cases) {
        Image img;
        EXPECT_FALSE(engine::decodeImage(bytes, img)) << bytes.size() << " bytes";
        EXPECT_TRUE(img.empty());
    }
}

// Odd-sized pictures of every kind with noisy, gradient and repeating parts (so that every
// filter has work), decoded by the fast path and by libpng alone.
TEST(ImageDecode, FastPathGivesLibpngsPixelsForEveryKindAndFilter) {
    struct Kind {
        const char* what;
        int colorType, bitDepth;
        bool interlaced, withTrns;
    };
    const Kind kinds[] = {
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false},    {"palette tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"palette 4-bit", PNG_COLOR_TYPE_PALETTE, 4, false, true}, {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true},      {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2, false, true},
        {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false, true},   {"grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
        {"RGB", PNG_COLOR_TYPE_RGB, 8, false, false},            {"RGB tRNS", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16, false, true},     {"RGBA", PNG_COLOR_TYPE_RGBA, 8, false, false},
        {"RGBA 16-bit", PNG_COLOR_TYPE_RGBA, 16, false, false},  {"RGBA interlaced", PNG_COLOR_TYPE_RGBA, 8, true, false},
        {"palette interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
    };
    // The final 0 leaves the filter choice to libpng, and below it also turns on the many small
    // IDAT chunks.
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH, 0};
    // An odd width leaves unused bits at the end of packed rows: 37 pixels of 4 bits are 148 bits,
    // stored in 19 bytes.
    const int w = 37, h = 23;
    uint32_t seed = 12345;
    // The fixed seed makes each run produce the same bytes. The multiplication wraps modulo 2^32
    // by design of unsigned arithmetic, and the top byte is taken because the low bits of such a
    // generator repeat quickly.
    auto noise = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 24); };
    for (const Kind& k : kinds) {
        const int channels = k.colorType == PNG_COLOR_TYPE_PALETTE || k.colorType == PNG_COLOR_TYPE_GRAY ? 1
                             : k.colorType == PNG_COLOR_TYPE_GRAY_ALPHA                                  ? 2
                             : k.colorType == PNG_COLOR_TYPE_RGB                                         ? 3
                                                                                                         : 4;
        const int bits = channels * k.bitDepth, stride = (w * bits + 7) / 8;
        // The largest sample value, capped at one byte: 3 for 2 bits, 15 for 4 bits, 255 for both
        // 8 and 16.
        const int top = (1 << std::min(k.bitDepth, 8)) - 1;
        for (const int f : filters) {
            SCOPED_TRACE(std::string(k.what) + " filters " + std::to_string(f));
            RawPng raw{w, h, k.colorType, k.bitDepth, k.interlaced, {}, {}, {}};
            raw.filters = f;
            raw.manyChunks = f == 0;
            raw.rows.resize(size_t(stride) * h);
            for (int y = 0; y < h; ++y)
                for (int i = 0; i < stride; ++i) {
                    // Rows 0 to 7 are noise, 8 to 15 a gradient, and the rest repeat 0, 90 and 180
                    // in runs of four bytes.
                    uint8_t v = y < 8 ? noise() : y < 16 ? uint8_t(i * 7 + y * 3) : uint8_t((i / 4) % 3 * 90);
                    // The 8-bit palette has 200 entries, so a larger index would point outside it.
                    // The 4-bit palette has all 16 entries and needs no limit.
                    if (k.colorType == PNG_COLOR_TYPE_PALETTE && k.bitDepth == 8) v %= 200;  // inside the palette
                    raw.rows[size_t(y * stride + i)] = v;
                }
            if (k.colorType == PNG_COLOR_TYPE_PALETTE) {
                const int entries = k.bitDepth == 8 ? 200 : top + 1;
                for (int i = 0; i < entries; ++i) raw.palette.push_back({uint8_t(i * 3), noise(), uint8_t(255 - i)});
                // Alphas cover just the first half of the palette, so the opaque default for the
                // other half is tested as well.
                if (k.withTrns)
                    for (int i = 0; i < entries / 2; ++i) raw.trns.push_back(uint8_t(i * 5));
            } else if (k.withTrns && k.colorType == PNG_COLOR_TYPE_GRAY) {
                // The key must be a value that can occur. At 16 bits it is the first sample of the
                // picture; at 8 bits it is 90, which the repeating rows contain; at 2 bits it is 3
                // & 0x5a = 2.
                raw.transparentGray = k.bitDepth == 16 ? int(raw.rows[0]) << 8 | raw.rows[1] : top & 0x5a;
            }
            std::vector<uint8_t> bytes = pngOf(raw);
            if (k.withTrns && k.colorType == PNG_COLOR_TYPE_RGB) {
                // libpng writes an RGB key only through png_set_tRNS with colour values: add it by hand.
                bytes.clear();
                // Declared before the setjmp below, so a jump back does not pass over its
                // construction.
                std::vector<png_bytep> rows;
                png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
                png_infop info = png_create_info_struct(png);
                // The direct call returns 0. If libpng reports an error it returns here a second
                // time with another value, and the assertion ends the test.
                ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
                png_set_write_fn(png, &bytes, appendBytes, nullptr);
                if (f) png_set_filter(png, 0, f);
                png_set_IHDR(png, info, w, h, k.bitDepth, k.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                             PNG_FILTER_TYPE_DEFAULT);
                png_color_16 key{};
                // At 8 bits the key is the colour of the first pixel, so at least that pixel must
                // come out transparent.
                key.red = raw.rows[0], key.green = raw.rows[1], key.blue = raw.rows[2];
                if (k.bitDepth == 16) key.red = png_uint_16(raw.rows[0] << 8 | raw.rows[1]), key.green = 0, key.blue = 0;
                png_set_tRNS(png, info, nullptr, 0, &key);
                for (int y = 0; y < h; ++y) rows.push_back(raw.rows.data() + size_t(y) * stride);
                png_write_info(png, info);
                png_write_image(png, rows.data());
                png_write_end(png, nullptr);
                png_destroy_write_struct(&png, &info);
            }
            Image reference, ours;
            std::string error;
            ASSERT_TRUE(engine::decodePngReference(bytes, reference, &error)) << error;
            ASSERT_TRUE(engine::decodeImage(bytes, ours, &error)) << error;
            EXPECT_EQ(ours.width, w);
            EXPECT_EQ(ours.height, h);
            // Compared as a bool, so a mismatch does not print both buffers of 37 * 23 * 4 = 3404
            // bytes.
            EXPECT_TRUE(ours.pixels == reference.pixels);
            // The 8-bit kinds that are not interlaced take the fast path.
            engine::PngLayout layout;
            // readLayout returns an empty string on success, and decodeFast needs the layout it
            // fills in.
            ASSERT_EQ(engine::readLayout(bytes.data(), bytes.size(), layout), "");
            Image fast;
            // Also pins the refusals: decodeFast must return false for 2-bit, 4-bit, 16-bit and
            // interlaced pictures, so that a wrong result from it cannot hide behind the libpng
            // path.
            EXPECT_EQ(engine::decodeFast(bytes.data(), layout, fast), k.bitDepth == 8 && !k.interlaced);
        }
    }
}

TEST(ImageDecode, PremultiplyRoundsEveryValueAndAlphaExactly) {
    std::vector<uint8_t> row;
    // Builds 65536 pixels, one for each pair of alpha and red value. Green runs the opposite way
    // and blue at half speed, so a mix-up of channels shows.
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) row.insert(row.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c / 2), uint8_t(a)});
    std::vector<uint8_t> out(row.size());
    engine::premultiplyRow(row.data(), out.data(), row.size() / 4 - 3);  // a tail the vector loop leaves
    // Stops after pixel 65532, the last of the 65533 converted; the three left out of the call
    // still hold zeros.
    for (size_t i = 0; i + 12 < row.size(); i += 4) {
        const unsigned a = row[i + 3];
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100, the
        // exact quotient being 100.39. As 255 is odd, there are no exact halves to settle.
        for (int k = 0; k < 3; ++k) ASSERT_EQ(out[i + k], (row[i + k] * a + 127) / 255) << i;
        ASSERT_EQ(out[i + 3], a);
    }
}

// A PNG built chunk by chunk, with correct CRCs unless told otherwise.
struct ChunkedPng {
    std::vector<uint8_t> bytes{137, 'P', 'N', 'G', 13, 10, 26, 10};
    // Writes length, type, data and CRC, with the numbers big-endian. The type must have at least
    // four characters, of which four are used. Nothing checks the order or number of chunks, which
    // lets tests build invalid files whose CRCs are right.
    void add(const char* type, const std::vector<uint8_t>& data) {
        auto be = [&](uint32_t v) { bytes.insert(bytes.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); };
        be(uint32_t(data.size()));
        // An index, not a pointer, since the inserts below may move the buffer. The CRC covers
        // type and data but not the length.
        const size_t start = bytes.size();
        bytes.insert(bytes.end(), type, type + 4);
        bytes.insert(bytes.end(), data.begin(), data.end());
        be(uint32_t(crc32(0, bytes.data() + start, uInt(bytes.size() - start))));
    }
    // The defaults are 8-bit RGBA. The three zeros at the end are the compression method, the
    // filter method and no interlacing.
    void header(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t color = 6) {
        add("IHDR", {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24), uint8_t(h >> 16),
                     uint8_t(h >> 8), uint8_t(h), depth, color, 0, 0, 0});
    }
};

// compressBound gives the worst-case size. compress2 then replaces n with the length it really
// used, and the buffer is cut to that.
std::vector<uint8_t> zlibOf(const std::vector<uint8_t>& raw) {
    uLongf n = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(n);
    EXPECT_EQ(compress2(out.data(), &n, raw.data(), uLong(raw.size()), 9), Z_OK);
    out.resize(n);
    return out;
}

TEST(ImageDecode, DamagedOrOversizedFilesAreRejectedBeforeTheirPixelsAreDecoded) {
    std::vector<uint8_t> valid;
    ASSERT_TRUE(engine::encodePng(smallPremultiplied(), valid));
    std::vector<uint8_t> badCrc = valid;
    // The IEND chunk takes the last 12 bytes and the IDAT's CRC the 4 before them, so this byte is
    // near the end of the data. The stored CRC is left as it was and no longer matches.
    badCrc[valid.size() - 20] ^= 0x55;  // inside the image data
    ChunkedPng huge;  // 16384 x 16384 declared, about 1 kB of data
    // Each side is exactly at its limit of 16384, so it is the pixel count, 268435456, that must
    // be refused.
    huge.header(16384, 16384);
    huge.add("IDAT", zlibOf(std::vector<uint8_t>(1 << 20, 0)));
    huge.add("IEND", {});
    ChunkedPng unproven;  // within the limits, but far more than its data can hold
    // 4096 * 4096 is exactly the limit of 16777216 pixels. Its rows need about 67 MB, and deflate
    // shrinks data by at most about 1032 to 1, so some 65 kB would be the least that could hold
    // them.
    unproven.header(4096, 4096);
    unproven.add("IDAT", zlibOf(std::vector<uint8_t>(1 << 20, 0)));
    unproven.add("IEND", {});
    ChunkedPng noData;
    noData.header(2, 2);
    noData.add("IEND", {});
    ChunkedPng noPalette;
    // Colour type 3 takes its colours from a PLTE chunk, which is left out here.
    noPalette.header(2, 2, 8, 3);
    noPalette.add("IDAT", zlibOf({0, 0, 0, 0, 0, 0}));
    ChunkedPng twoHeaders;
    twoHeaders.header(2, 2);
    twoHeaders.header(2, 2);
    // Each of the two rows is a filter byte and two RGBA pixels, 9 bytes in all.
    twoHeaders.add("IDAT", zlibOf(std::vector<uint8_t>(2 * 9, 0)));
    ChunkedPng unknownCritical;
    unknownCritical.header(2, 2);
    // A capital first letter marks a chunk as critical, which means a reader that does not know it
    // must not go on.
    unknownCritical.add("ABCD", {1, 2});
    unknownCritical.add("IDAT", zlibOf(std::vector<uint8_t>(2 * 9, 0)));
    const std::string text = "just some text, named .png";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // The texts are matched in full. In the unproven case, 57 is everything but the compressed
    // data: 8 bytes of signature, 25 of IHDR, 12 around the IDAT data and 12 of IEND.
    const Case cases[] = {
        {"text", {text.begin(), text.end()}, "not a PNG file"},
        {"signature only", {valid.begin(), valid.begin() + 8}, "truncated PNG file"},
        {"cut in half", {valid.begin(), valid.begin() + long(valid.size() / 2)}, "truncated PNG file: its IDAT chunk is cut short"},
        {"CRC", badCrc, "damaged PNG file: CRC error in its IDAT chunk"},
        {"huge", huge.bytes, "image too large: 16384x16384 (at most 16384 a side and 16777216 pixels)"},
        {"unproven", unproven.bytes,
         "PNG declares 4096x4096 but holds only " + std::to_string(unproven.bytes.size() - 57) + " bytes of image data"},
        {"no data", noData.bytes, "damaged PNG file: no image data"},
        {"no palette", noPalette.bytes, "damaged PNG file: no palette before the image data"},
        {"two headers", twoHeaders.bytes, "damaged PNG file: a second header"},
        {"unknown critical chunk", unknownCritical.bytes, "damaged PNG file: unknown critical chunk ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check alone and the full decode must give the same text, so a caller can test a file
        // first and still report the same reason.
        EXPECT_EQ(engine::checkImage(c.bytes), c.error);
        Image img;
        std::string error;
        EXPECT_FALSE(engine::decodeImage(c.bytes, img, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(img.empty());
        // libpng alone refuses them as well (the oversized ones only after a huge allocation).
        if (c.error.rfind("damaged", 0) == 0 || c.error.rfind("truncated", 0) == 0) {
            EXPECT_FALSE(engine::decodePngReference(c.bytes, img));
        }
    }
    int w = 0, h = 0;
    // For a sound file the reason is empty and the size is filled in from the header.
    EXPECT_EQ(engine::checkImage(valid, &w, &h), "");
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
}

// Sound chunks around a broken compressed stream: only the decode finds it, and says so.
TEST(ImageDecode, BrokenDataBehindSoundChunksFailsTheDecodeWithLibpngsReason) {
    ChunkedPng png;
    png.header(4, 4);
    // Four rows of a filter byte and 16 bytes of pixels, the right amount for 4x4 RGBA, so the
    // size check has nothing to object to.
    std::vector<uint8_t> data = zlibOf(std::vector<uint8_t>(4 * 17, 1));
    // The first two bytes, read as one number, must be a multiple of 31, and the flip breaks that.
    // It has to happen before add(), which then computes a matching CRC over the damaged data.
    data[1] ^= 0xFF;  // a zlib header that does not check
    png.add("IDAT", data);
    png.add("IEND", {});
    int w = 0, h = 0;
    EXPECT_EQ(engine::checkImage(png.bytes, &w, &h), "");
    EXPECT_EQ(w, 4);
    Image img;
    std::string error;
    EXPECT_FALSE(engine::decodeImage(png.bytes, img, &error));
    // Just asks for some text, since the wording belongs to libpng.
    EXPECT_FALSE(error.empty());
}

TEST_F(ImageFileTest, RoundTripKeepsPremultipliedPixelsAndStoresStraightAlpha) {
    const Image original = smallPremultiplied();
    const std::string path = (dir / "round.png").string();
    std::string error;
    ASSERT_TRUE(engine::writePng(path, original, &error)) << error;

    Image back;
    ASSERT_TRUE(engine::loadImageFile(path, back));
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    // Pixels must survive division by alpha and multiplication again. For 10 at alpha 40, 63.75 is
    // stored as 64, and 64 * 40 / 255 = 10.04 gives 10 back.
    EXPECT_EQ(back.pixels, original.pixels);

    // The file itself holds straight alpha, top row first.
    png_image raw{};
    raw.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&raw, path.c_str()));
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
    raw.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> straight(PNG_IMAGE_SIZE(raw));
    ASSERT_TRUE(png_image_finish_read(&raw, nullptr, straight.data(), 0, nullptr));
    EXPECT_EQ(Px({straight[0], straight[1], straight[2], straight[3]}), Px({0, 0, 0, 0}));
    EXPECT_EQ(Px({straight[4], straight[5], straight[6], straight[7]}), Px({255, 0, 0, 255}));
    // 64 at alpha 128 is 127.5 when divided out, stored as 128, and 32 becomes 63.75, stored as
    // 64.
    EXPECT_EQ(Px({straight[8], straight[9], straight[10], straight[11]}), Px({128, 64, 0, 128}));
    // Offset 12 is the first pixel of the second row, which shows that rows are stored from the
    // top.
    EXPECT_EQ(Px({straight[12], straight[13], straight[14], straight[15]}), Px({64, 128, 191, 40}));
}

TEST_F(ImageFileTest, FailedWritesReturnFalseWithAReason) {
    // An ordinary file, used below as if it were a folder, so that opening a path beneath it
    // fails.
    std::ofstream(dir / "plain-file") << "x";
    struct Case {
        const char* what;
        std::string path;
        Image img;
    };
    const Case cases[] = {
        {"path is a folder", dir.string(), smallPremultiplied()},
        {"parent is a file", (dir / "plain-file" / "out.png").string(), smallPremultiplied()},
        {"missing folder", (dir / "no-such-dir" / "out.png").string(), smallPremultiplied()},
        {"0x0 image", (dir / "empty.png").string(), Image()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(engine::writePng(c.path, c.img, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(engine::writePng(c.path, c.img));  // no error sink: still just false
    }
    // The refused 0x0 image must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(dir / "empty.png"));
}

TEST(ImageCodecs, Base64DecodeSkipsWhitespaceAndStopsAtPadding) {
    // "TQ" shows that missing padding is accepted. "AP/+" covers the two symbols that are not
    // letters or digits; its result starts with a zero byte, so the length 3 is given or the
    // string would come out empty.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TQ", "M"},
        {"SGVs\nbG8s\r\n IHdv\tcmxk", "Hello, world"},
        {"AP/+", std::string("\x00\xff\xfe", 3)},
    };
    for (const auto& [text, expected] : cases) {
        const auto out = engine::base64Decode(text);
        EXPECT_EQ(std::string(out.begin(), out.end()), expected) << text;
    }
}

TEST(ImageCodecs, InflateAcceptsGzipAndZlibAndRejectsBrokenStreams) {
    std::vector<uint8_t> data(5000);
    // Repeats every 251 bytes, so it compresses well, yet a shift by a few bytes would still be
    // noticed.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 % 251);
    // 15 window bits produce a zlib stream; adding 16 makes zlib write a gzip header and trailer
    // instead.
    auto compress = [&](int windowBits) {
        z_stream zs{};
        EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
        std::vector<uint8_t> out(deflateBound(&zs, uLong(data.size())) + 32);
        zs.next_in = data.data();
        zs.avail_in = uInt(data.size());
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
        // Everything is compressed in a single call, which works only if the buffer is large
        // enough, hence the bound above.
        EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
        out.resize(out.size() - zs.avail_out);
        deflateEnd(&zs);
        return out;
    };
    for (const int windowBits : {15, 15 + 16}) {
        const auto packed = compress(windowBits);
        std::vector<uint8_t> out;
        ASSERT_TRUE(engine::inflateAny(packed, out)) << windowBits;
        EXPECT_EQ(out, data);

        std::vector<uint8_t> untouched{42};
        // The missing 6 bytes cut into the gzip trailer of 8, and for zlib remove its 4-byte
        // checksum and the end of the data. A failed call must leave the output vector as it was.
        EXPECT_FALSE(engine::inflateAny({packed.begin(), packed.end() - 6}, untouched));
        EXPECT_EQ(untouched, std::vector<uint8_t>{42});
    }
    std::vector<uint8_t> out;
    EXPECT_FALSE(engine::inflateAny({}, out));
    EXPECT_FALSE(engine::inflateAny({'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}, out));
}

// The name has no extension, so the format has to be recognised from the bytes.
TEST(GeneratedAssets, ExtensionlessPngLoadsByContent) {
    Image img;
    ASSERT_TRUE(engine::loadImageFile(kAssetDir + "/FVsprayApply2__1", img));
    EXPECT_EQ(img.width, 120);
    EXPECT_EQ(img.height, 120);
}

TEST(GeneratedAssets, EveryManifestRowIsGeneratedAsListed) {
    const auto rows = readManifest();
    // Without this a missing or cut manifest would let the loop below pass with little or nothing
    // checked.
    ASSERT_GT(rows.size(), 700u);
    // Images that must have no visible pixel. The other images must have at least one, so a new
    // blank asset has to be added here.
    const std::vector<std::string> transparent = {
        "transparentDummy.png", "Blank.png",       "Pimple.png",      "MixtureDummy.png",
        "skirtDummy1.png",      "skirtDummy2.png", "skirtDummy3.png", "skirtDummy4.png",
        "LEGLVL5.png",          "dot.png",         "dotDumy.png"};
    std::map<std::string, int> kinds;
    for (const ManifestRow& r : rows) {
        SCOPED_TRACE(r.name);
        ++kinds[r.kind];
        const std::string path = kAssetDir + "/" + r.name;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(engine::readFileBytes(path, bytes));
        if (r.kind == "sound") {
            const bool id3 = bytes.size() > 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3';
            // An MP3 without an ID3 tag starts with a frame header, whose first 11 bits are all
            // set: 0xFF and the top three bits of the next byte.
            const bool frameSync = bytes.size() > 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
            EXPECT_TRUE(id3 || frameSync);
            continue;
        }
        // Other kinds need just a readable file here.
        if (r.kind != "image") continue;
        Image img;
        ASSERT_TRUE(engine::decodeImage(bytes, img));
        EXPECT_EQ(img.width, r.width);
        EXPECT_EQ(img.height, r.height);
        const bool clear = std::find(transparent.begin(), transparent.end(), r.name) != transparent.end();
        int opaque = 0;
        // Walks the alpha bytes, at index 3 of each group of four, and counts those that are not
        // 0.
        for (size_t i = 3; i < img.pixels.size(); i += 4) opaque += img.pixels[i] != 0;
        if (clear) EXPECT_EQ(opaque, 0);
        else EXPECT_GT(opaque, 0);
    }
    // Guards the kind names: if they changed in the manifest, the branches above would be skipped
    // unnoticed.
    EXPECT_GT(kinds["sound"], 0);
    EXPECT_GT(kinds["particle"], 0);
}

// Opaque pixels at mid-height on both edges with three clear corners pin the drawing's direction
// and reach. Code that places the hand by its tip relies on the right edge.
TEST(GeneratedAssets, HintHandPointsRightWithItsTipMidRightEdge) {
    Image img;
    ASSERT_TRUE(engine::loadImageFile(kAssetDir + "/handd.png", img));
    const int w = img.width, h = img.height;
    EXPECT_GT(img.at(w - 1, h / 2)[3], 0);
    EXPECT_EQ(img.at(w - 1, 0)[3], 0);
    EXPECT_EQ(img.at(w - 1, h - 1)[3], 0);
    EXPECT_EQ(img.at(0, 0)[3], 0);
    EXPECT_GT(img.at(0, h / 2)[3], 0);
}

TEST(GeneratedAssets, ParticleFilesCarryDurationAndADecodableTexture) {
    const std::pair<const char*, double> cases[] = {
        {"correct_move.plist", -1}, {"flash_map_star.plist", -1}, {"jwelry_break.plist", 0.2}, {"flower.plist", 0.8}};
    for (const auto& [name, duration] : cases) {
        SCOPED_TRACE(name);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((kAssetDir + "/" + name).c_str()));
        std::map<std::string, std::string> keys;
        // A plist dict lists each key followed by its value as siblings, so the element after a
        // key is its value. Nested dicts are not entered.
        for (pugi::xml_node k = doc.child("plist").child("dict").child("key"); k; k = k.next_sibling("key"))
            keys[k.text().get()] = k.next_sibling().text().get();
        // A missing key yields an empty string here, on which std::stod throws and so fails the
        // test.
        EXPECT_DOUBLE_EQ(std::stod(keys["duration"]), duration);
        EXPECT_GT(std::stod(keys["maxParticles"]), 0);
        std::vector<uint8_t> png;
        // The texture is a PNG, compressed and then written as base64, and is unpacked in the
        // reverse order.
        ASSERT_TRUE(engine::inflateAny(engine::base64Decode(keys["textureImageData"]), png));
        Image tex;
        ASSERT_TRUE(engine::decodeImage(png, tex));
        EXPECT_EQ(tex.width, 16);
        // The texture must be nearly opaque in the middle and clear in the corner.
        EXPECT_GT(tex.at(8, 8)[3], 200);
        EXPECT_EQ(tex.at(0, 0)[3], 0);
    }
}
