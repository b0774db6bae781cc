/*
 * Checks the chunk structure of a PNG and decodes the common kinds straight to premultiplied RGBA.
 * readLayout() walks the chunks, verifies them and fills a PngLayout with the header, palette,
 * transparency and the places of the image data. decodeFast() then inflates that data, undoes the
 * row filters and expands the pixels. It needs a layout that readLayout() accepted and the same
 * file buffer, because the layout holds offsets into it. Whatever is valid but uncommon sets
 * `unusual`, and decodeFast() then returns false with `out` untouched, so the caller can use
 * another decoder.
 */
#include "engine/png_fast.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {
namespace {

uint32_t be32(const uint8_t* p) {
    // Each byte is widened before the shift; as a plain int, a first byte of 128 or more would
    // overflow when shifted by 24.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool isType(const uint8_t* t, const char* name) { return std::memcmp(t, name, 4) == 0; }

// Samples per pixel of a colour type; 0 for an invalid type.
int samplesOf(int color) {
    switch (color) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

// The colour types listed here are the same ones samplesOf() knows, so a header that passes never
// has zero samples per pixel.
bool validDepth(int color, int depth) {
    switch (color) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

// Deflate never packs more than 1032 bytes into one.
constexpr uint64_t kMaxInflateRatio = 1032;

// Reads fixed offsets up to 12, so the caller must have made sure of the 13 bytes. Fields of L are
// filled in even when an error is returned.
std::string readHeader(const uint8_t* d, PngLayout& L) {
    L.width = be32(d);
    L.height = be32(d + 4);
    L.depth = d[8];
    L.color = d[9];
    L.interlace = d[12];
    const std::string size = std::to_string(L.width) + "x" + std::to_string(L.height);
    if (L.width == 0 || L.height == 0) return "bad PNG header: size " + size;
    if (!validDepth(L.color, L.depth))
        return "bad PNG header: bit depth " + std::to_string(L.depth) + " with colour type " +
               std::to_string(L.color);
    if (d[10] != 0 || d[11] != 0 || L.interlace > 1) return "bad PNG header: unknown compression, filter or interlace";
    // The product is taken in 64 bits, since 65536 by 65536 would wrap to 0 in 32. Later size
    // calculations rest on these limits.
    if (L.width > kMaxImageSide || L.height > kMaxImageSide || uint64_t(L.width) * L.height > kMaxImagePixels)
        return "image too large: " + size + " (at most " + std::to_string(kMaxImageSide) + " a side and " +
               std::to_string(kMaxImagePixels) + " pixels)";
    return {};
}

void readTransparency(const uint8_t* d, size_t len, PngLayout& L) {
    // The largest sample the depth can hold: 255 at depth 8, 1 at depth 1.
    const uint32_t top = L.depth == 16 ? 65535 : (1u << L.depth) - 1;
    // A repeated chunk leaves the first one's values in place and hands the image to the other
    // decoder.
    if (L.hasTrns) {
        L.unusual = true;
        return;
    }
    L.hasTrns = true;
    // The list may be shorter than the palette: 3 alphas for 10 colours leave the other 7 at the
    // 255 that readLayout() set. The palette must come first, otherwise the chunk counts as
    // unusual.
    if (L.color == 3 && L.paletteSize > 0 && len >= 1 && len <= size_t(L.paletteSize)) {
        std::memcpy(L.alphas, d, len);
    } else if (L.color == 0 && len == 2) {
        // The key takes two bytes at every depth. At depth 8 a key of 261 is above the top value
        // of 255 and marks the file unusual, so decodeFast() compares only keys that a sample can
        // equal.
        L.trnsKey[0] = uint16_t(d[0] << 8 | d[1]);
        L.unusual |= L.trnsKey[0] > top;
    } else if (L.color == 2 && len == 6) {
        for (int k = 0; k < 3; ++k) {
            L.trnsKey[k] = uint16_t(d[2 * k] << 8 | d[2 * k + 1]);
            L.unusual |= L.trnsKey[k] > top;
        }
    } else {
        L.unusual = true;
    }
}

}  // namespace

// Returns an empty string on success, otherwise the reason. Pass a fresh L: only the alphas are
// reset here, while image data ranges, palette size and flags build on what is already there.
std::string readLayout(const uint8_t* data, size_t size, PngLayout& L) {
    static const uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return "not a PNG file";
    std::memset(L.alphas, 255, sizeof L.alphas);
    size_t pos = 8;
    bool header = false;
    uint64_t idatBytes = 0;
    while (true) {
        if (pos == size) {
            // A file that ends right after its image data still decodes, as with libpng.
            if (!L.idat.empty()) break;
            return header ? "truncated PNG file: no image data" : "truncated PNG file";
        }
        if (size - pos < 8) return "truncated PNG file";
        const uint32_t len = be32(data + pos);
        const uint8_t* type = data + pos + 4;
        const bool isIdat = isType(type, "IDAT");
        // The first other chunk after the image data ends the walk before its length or CRC is
        // looked at, so nothing behind the image data can make the file fail.
        if (!L.idat.empty() && !isIdat) break;
        if (len > 0x7fffffffu) return "damaged PNG file: bad chunk length";
        // Comparing with the bytes that remain, rather than adding to pos, cannot overflow, and
        // the check above guarantees at least 8 of them. The extra 4 are the CRC.
        if (size - pos - 8 < uint64_t(len) + 4)
            return "truncated PNG file: its " + std::string(reinterpret_cast<const char*>(type), 4) +
                   " chunk is cut short";
        const uint8_t* body = data + pos + 8;
        // Bit 0x20 is what makes an ASCII letter lowercase. A chunk whose first letter is
        // uppercase, such as IHDR, is critical; tRNS is not.
        const bool critical = (type[0] & 0x20) == 0;
        const uint32_t crc = be32(body + len);
        // The CRC covers type and body but not the length. A mismatch in an optional chunk is not
        // fatal; it only rules out the fast path.
        if (libdeflate_crc32(0, type, size_t(len) + 4) != crc) {
            if (critical)
                return "damaged PNG file: CRC error in its " +
                       std::string(reinterpret_cast<const char*>(type), 4) + " chunk";
            L.unusual = true;
        }
        if (!header) {
            // Insisting on the header first means that depth, colour type and size are known and
            // valid when the other chunks are interpreted.
            if (!isType(type, "IHDR") || len != 13) return "damaged PNG file: it does not start with a header";
            std::string what = readHeader(body, L);
            if (!what.empty()) return what;
            header = true;
        } else if (isIdat) {
            if (L.color == 3 && L.paletteSize == 0) return "damaged PNG file: no palette before the image data";
            // Offsets are stored, not pointers, and the ranges stay in file order because together
            // they form one compressed stream.
            L.idat.push_back({size_t(body - data), size_t(len)});
            idatBytes += len;
        } else if (isType(type, "PLTE")) {
            // A palette is 1 to 256 triples, so at most 768 bytes are copied below.
            const bool shapeOk = len % 3 == 0 && len > 0 && len / 3 <= 256;
            if (L.color == 3 && !shapeOk) return "damaged PNG file: bad palette";
            // A malformed palette is fatal only for indexed images, which cannot do without it.
            // Elsewhere it is just unusual, as is a second palette, one in a grey image, or one
            // with more entries than the depth can index, such as 5 at depth 2.
            L.unusual |= !shapeOk || L.paletteSize > 0 || L.color == 0 || L.color == 4 ||
                         (L.color == 3 && len / 3 > (1u << L.depth));
            if (shapeOk && L.paletteSize == 0) {
                std::memcpy(L.palette, body, len);
                L.paletteSize = int(len / 3);
            }
        } else if (isType(type, "tRNS")) {
            readTransparency(body, len, L);
        } else if (isType(type, "IEND")) {
            // Reached only when no image data came before, because the walk stops at the first
            // chunk after it.
            return "damaged PNG file: no image data";
        } else if (isType(type, "IHDR")) {
            return "damaged PNG file: a second header";
        } else if (critical) {
            // An unknown critical chunk may change what the image means, so it is refused; unknown
            // optional chunks are skipped.
            return "damaged PNG file: unknown critical chunk " + std::string(reinterpret_cast<const char*>(type), 4);
        }
        // Length, type and CRC add 12 bytes to the body.
        pos += size_t(len) + 12;
    }
    // Bits are rounded up to whole bytes: 10 pixels of 1 bit need 2. Each row has one more byte
    // for its filter number.
    const uint64_t rowBytes = (uint64_t(L.width) * uint64_t(samplesOf(L.color)) * uint64_t(L.depth) + 7) / 8;
    const uint64_t raw = uint64_t(L.height) * (rowBytes + 1);
    // Stops a tiny file from causing a huge allocation. With 100 bytes of image data, at most
    // 103200 plus the allowance of 4096 is believed.
    if (raw > idatBytes * kMaxInflateRatio + 4096)
        return "PNG declares " + std::to_string(L.width) + "x" + std::to_string(L.height) + " but holds only " +
               std::to_string(idatBytes) + " bytes of image data";
    return {};
}

// ---- Pixels

void premultiplyRow(const uint8_t* src, uint8_t* dst, size_t n) {
    // dst may equal src or lie before it: pixels are loaded before their place is written, and
    // writes never get ahead of reads. Both loops share i, so the scalar one finishes the last
    // pixels, or does all of them without SSE2.
    size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
    // Lanes are listed from the highest down, so the marked ones are 7 and 3, the alphas of the
    // two pixels.
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    // c * a / 255 rounded, exactly: t = c * a + 127, then (t + 1 + (t >> 8)) >> 8.
    auto half = [&](__m128i v) {
        // Copies each pixel's alpha into all four of its lanes.
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, a), bias);
        // The largest sum, for 255 times 255, is 65407 and still fits 16 unsigned bits. For 200 at
        // alpha 128 the result is 100, as in the scalar loop.
        t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
        return _mm_or_si128(_mm_andnot_si128(alphaLanes, t), _mm_and_si128(alphaLanes, v));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        const __m128i lo = half(_mm_unpacklo_epi8(px, zero)), hi = half(_mm_unpackhi_epi8(px, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const uint8_t* s = src + i * 4;
        uint8_t* d = dst + i * 4;
        const unsigned r = s[0], g = s[1], b = s[2], a = s[3];
        // Adding 127 rounds to nearest: a product of 127 gives 0 and 128 gives 1.
        d[0] = uint8_t((r * a + 127) / 255);
        d[1] = uint8_t((g * a + 127) / 255);
        d[2] = uint8_t((b * a + 127) / 255);
        d[3] = uint8_t(a);
    }
}

namespace {

// Picks whichever of left (a), above (b) and upper left (c) is closest to a + b - c. With 10, 20
// and 12 the estimate is 18 and b wins. The order of the tests settles ties, and decoding is wrong
// if it changes.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Works in place and must go from left to right, because the byte bpp earlier has to be restored
// already. The first pixel has no left neighbour, which counts as zero.
void unfilterScalar(int filter, uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp) {
    switch (filter) {
    case 1:
        for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + cur[i - bpp]);
        break;
    case 2:
        for (size_t i = 0; i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
        break;
    case 3:
        for (size_t i = 0; i < bpp; ++i) cur[i] = uint8_t(cur[i] + (prev[i] >> 1));
        // The sum is an int, so 255 and 255 average to 255 instead of wrapping.
        for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + ((cur[i - bpp] + prev[i]) >> 1));
        break;
    case 4:
        // With left and upper left both zero, the predictor always comes out as the byte above.
        for (size_t i = 0; i < bpp; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
        for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + paeth(cur[i - bpp], prev[i], prev[i - bpp]));
        break;
    default:
        break;
    }
}

#ifdef __SSE2__
// Four-byte pixels, one at a time in 16-bit lanes (each depends on the one before it).
__m128i load4(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}
void store4(uint8_t* p, __m128i v) {
    // Packing saturates instead of wrapping, so callers must have masked the lanes to 8 bits.
    const int32_t x = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
    std::memcpy(p, &x, 4);
}
__m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }
__m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

void unfilter4(int filter, uint8_t* cur, const uint8_t* prev, size_t n) {
    const __m128i low8 = _mm_set1_epi16(0xFF);
    if (filter == 2) {
        size_t i = 0;
        // This filter looks only at the row above, so 16 bytes can be done at once; the others
        // need the pixel just restored.
        for (; i + 16 <= n; i += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + i), _mm_add_epi8(c, p));
        }
        for (; i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
        return;
    }
    if (filter < 1 || filter > 4) return;
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    for (size_t i = 0; i + 4 <= n; i += 4) {
        const __m128i x = load4(cur + i);
        __m128i r;
        if (filter == 1) {
            r = _mm_add_epi16(x, a);
        } else if (filter == 3) {
            // Working in 16 bits keeps the carry of the sum, and the shift rounds down as the
            // format requires.
            r = _mm_add_epi16(x, _mm_srli_epi16(_mm_add_epi16(a, load4(prev + i)), 1));
        } else {
            const __m128i b = load4(prev + i);
            const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
            // The distances of paeth() with the estimate cancelled out: |b-c|, |a-c| and
            // |(b-c)+(a-c)|. For 10, 20 and 12 they are 8, 2 and 6.
            const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
            // Strictly greater comparisons keep the tie order of paeth(): a first, then b.
            const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
            const __m128i pick = select(notA, select(_mm_cmpgt_epi16(pb, pc), c, b), a);
            r = _mm_add_epi16(x, pick);
            // The pixel above becomes the upper left one of the next step.
            c = b;
        }
        // Masking gives the wrap modulo 256 that the filters are defined with.
        a = _mm_and_si128(r, low8);
        store4(cur + i, a);
    }
}
#endif

void unfilter(int filter, uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp) {
#ifdef __SSE2__
    if (bpp == 4) {
        unfilter4(filter, cur, prev, n);
        return;
    }
#endif
    unfilterScalar(filter, cur, prev, n, bpp);
}

// One decoder per thread, made on first use.
libdeflate_decompressor* decompressor() {
    struct Free {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    // Reused for later images and freed when the thread ends. It is null if the allocation failed,
    // which decodeFast() checks.
    thread_local std::unique_ptr<libdeflate_decompressor, Free> d(libdeflate_alloc_decompressor());
    return d.get();
}

}  // namespace

bool decodeFast(const uint8_t* data, const PngLayout& L, Image& out) {
    // At depth 8 a sample is one byte, so samples per pixel and bytes per pixel are the same
    // number below.
    if (L.unusual || L.depth != 8 || L.interlace != 0 || L.idat.empty()) return false;
    libdeflate_decompressor* dec = decompressor();
    if (!dec) return false;
    const size_t w = L.width, h = L.height, bpp = size_t(samplesOf(L.color)), stride = w * bpp;
    const size_t rawSize = h * (stride + 1);

    const uint8_t* z = data + L.idat[0].first;
    size_t zlen = L.idat[0].second;
    std::vector<uint8_t> joined;
    // The compressed stream may be cut at any byte between chunks, so several are joined first; a
    // single chunk is read where it lies.
    if (L.idat.size() > 1) {
        for (auto [off, len] : L.idat) joined.insert(joined.end(), data + off, data + off + len);
        z = joined.data();
        zlen = joined.size();
    }

    // RGBA rows are unfiltered and premultiplied in place, each moving left by its filter bytes;
    // the other kinds expand from a buffer of their own.
    const bool inPlace = bpp == 4;
    std::vector<uint8_t> pixels(inPlace ? rawSize : w * h * 4);
    std::unique_ptr<uint8_t[]> separate(inPlace ? nullptr : new uint8_t[rawSize]);
    uint8_t* raw = inPlace ? pixels.data() : separate.get();
    size_t inUsed = 0, got = 0;
    // Because the output count is requested, libdeflate also reports success for a stream that
    // ends early. The comparison with rawSize catches that, so every row below is filled.
    if (libdeflate_zlib_decompress_ex(dec, z, zlen, raw, rawSize, &inUsed, &got) != LIBDEFLATE_SUCCESS ||
        got != rawSize)
        return false;

    // Zeros stand in for the missing row above the first one.
    std::vector<uint8_t> previous(stride, 0);  // the row above, unfiltered (in-place kind)
    const uint8_t* prev = previous.data();
    int maxIndex = 0;
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = raw + y * (stride + 1);
        const int filter = row[0];
        if (filter > 4) return false;
        uint8_t* cur = row + 1;
        unfilter(filter, cur, prev, stride, bpp);
        uint8_t* dst = pixels.data() + y * w * 4;
        if (inPlace) {
            // The copy must come before premultiplying, which overwrites values the next row's
            // filter needs. With w = 2, row 1 is read from byte 10 and written from byte 8, ending
            // before row 2 begins.
            std::memcpy(previous.data(), cur, stride);
            premultiplyRow(cur, dst, w);
            continue;
        }
        // Here the unfiltered row stays intact in its own buffer, so pointing at it is enough.
        prev = cur;
        switch (L.color) {
        case 0:
            for (size_t x = 0; x < w; ++x) {
                const uint8_t v = cur[x];
                uint8_t* d = dst + x * 4;
                d[0] = d[1] = d[2] = v;
                // The key is compared with the stored sample, before premultiplying changes it.
                d[3] = L.hasTrns && v == L.trnsKey[0] ? 0 : 255;
            }
            break;
        case 2:
            for (size_t x = 0; x < w; ++x) {
                const uint8_t* s = cur + x * 3;
                uint8_t* d = dst + x * 4;
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
                d[3] = L.hasTrns && s[0] == L.trnsKey[0] && s[1] == L.trnsKey[1] && s[2] == L.trnsKey[2] ? 0 : 255;
            }
            break;
        case 3:
            for (size_t x = 0; x < w; ++x) {
                const int k = cur[x];
                // Only the highest index is kept here, and one test after the loop judges the
                // whole image.
                maxIndex = std::max(maxIndex, k);
                uint8_t* d = dst + x * 4;
                std::memcpy(d, L.palette + k * 3, 3);
                d[3] = L.alphas[k];
            }
            break;
        case 4:
            for (size_t x = 0; x < w; ++x) {
                uint8_t* d = dst + x * 4;
                d[0] = d[1] = d[2] = cur[x * 2];
                d[3] = cur[x * 2 + 1];
            }
            break;
        default:
            return false;
        }
        premultiplyRow(dst, dst, w);
    }
    // Indexes past the palette are left to libpng's rules.
    if (L.color == 3 && maxIndex >= L.paletteSize) return false;
    // Drops the h bytes left over from the filter numbers.
    if (inPlace) pixels.resize(w * h * 4);
    out.width = int(w);
    out.height = int(h);
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace engine
