#include "engine/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/node.h"
#include "engine/sprite.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define LARKSPUR_X86 1
#endif

namespace engine {

namespace {

// Texel coordinates are 16.16 fixed point, texel centres at k + 0.5.
constexpr int kFracBits = 16;
constexpr int64_t kOne = int64_t(1) << kFracBits;
constexpr int32_t kHalf = 1 << (kFracBits - 1);

// Exact round(x / 255) for x in [0, 65025], in 16-bit arithmetic.
inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

enum class BlendKind { Normal, Add, General };

struct Texture {
    const uint8_t* px;
    int w, h;
};

// Per-channel multipliers for colour and opacity, 256 = unchanged.
struct Modulation {
    uint32_t m[4];
    bool identity;
};

Modulation modulationFor(Color3 c, int opacity) {
    opacity = std::clamp(opacity, 0, 255);
    auto mul = [&](uint32_t k) { return (k * uint32_t(opacity) * 256 + 32512) / 65025; };
    Modulation m{{mul(c.r), mul(c.g), mul(c.b), mul(255)}, false};
    m.identity = m.m[0] == 256 && m.m[1] == 256 && m.m[2] == 256 && m.m[3] == 256;
    return m;
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline uint32_t ch(uint32_t px, int k) { return (px >> (8 * k)) & 255; }

// A premultiplied pixel with one value per channel.
struct Px {
    uint32_t r, g, b, a;
};

// Bilinear sample at (s, t) with 6-bit weights per axis, rounded once. Interior samples need no
// clamping: both neighbours exist. Returns false, skipping the arithmetic, when all four texels
// are transparent and `SkipClear` is set.
template <bool Clamp, bool SkipClear>
__attribute__((always_inline)) inline bool sample(const Texture& tex, int32_t s, int32_t t, Px& c) {
    const int32_t u = s - kHalf, v = t - kHalf;
    int x0 = u >> kFracBits, y0 = v >> kFracBits;
    const uint32_t fx = uint32_t(u >> 10) & 63, fy = uint32_t(v >> 10) & 63;
    int x1 = x0 + 1, y1 = y0 + 1;
    if constexpr (Clamp) {
        x0 = std::clamp(x0, 0, tex.w - 1);
        x1 = std::clamp(x1, 0, tex.w - 1);
        y0 = std::clamp(y0, 0, tex.h - 1);
        y1 = std::clamp(y1, 0, tex.h - 1);
    }
    const uint8_t* r0 = tex.px + size_t(y0) * size_t(tex.w) * 4;
    const uint8_t* r1 = tex.px + size_t(y1) * size_t(tex.w) * 4;
    const uint32_t p00 = load32(r0 + x0 * 4), p01 = load32(r0 + x1 * 4);
    const uint32_t p10 = load32(r1 + x0 * 4), p11 = load32(r1 + x1 * 4);
    if (SkipClear && ((p00 | p01 | p10 | p11) >> 24) == 0) return false;
    const uint32_t ix = 64 - fx, iy = 64 - fy;
    auto lerp = [&](int k) {
        const uint32_t top = ch(p00, k) * ix + ch(p01, k) * fx;
        const uint32_t bot = ch(p10, k) * ix + ch(p11, k) * fx;
        return (top * iy + bot * fy) >> 12;
    };
    c = {lerp(0), lerp(1), lerp(2), lerp(3)};
    return true;
}

__attribute__((always_inline)) inline void modulate(Px& c, const Modulation& m) {
    c.r = (c.r * m.m[0]) >> 8;
    c.g = (c.g * m.m[1]) >> 8;
    c.b = (c.b * m.m[2]) >> 8;
    c.a = (c.a * m.m[3]) >> 8;
}

inline uint32_t factor(unsigned f, uint32_t sk, uint32_t sa, uint32_t dk, uint32_t da, bool isSrc) {
    switch (f) {
        case gl::ZERO: return 0;
        case gl::ONE: return 255;
        case gl::SRC_COLOR: return sk;
        case gl::ONE_MINUS_SRC_COLOR: return 255 - sk;
        case gl::SRC_ALPHA: return sa;
        case gl::ONE_MINUS_SRC_ALPHA: return 255 - sa;
        case gl::DST_ALPHA: return da;
        case gl::ONE_MINUS_DST_ALPHA: return 255 - da;
        case gl::DST_COLOR: return dk;
        case gl::ONE_MINUS_DST_COLOR: return 255 - dk;
        default: return isSrc ? 255 : 255 - sa;  // unknown factors act as the default pair
    }
}

template <BlendKind K>
__attribute__((always_inline)) inline void blendPixel(uint8_t* dst, const Px& c, BlendFunc bf) {
    const uint32_t d = load32(dst);
    const uint32_t s[4] = {c.r, c.g, c.b, c.a};
    uint32_t out = 0;
    if constexpr (K == BlendKind::Normal) {
        const uint32_t ia = 255 - c.a;
        for (int k = 0; k < 4; ++k) out |= std::min<uint32_t>(255, s[k] + div255(ch(d, k) * ia)) << (8 * k);
    } else if constexpr (K == BlendKind::Add) {
        for (int k = 0; k < 4; ++k) out |= std::min<uint32_t>(255, s[k] + ch(d, k)) << (8 * k);
    } else {
        const uint32_t da = ch(d, 3);
        for (int k = 0; k < 4; ++k) {
            const uint32_t dk = ch(d, k);
            const uint32_t x = div255(s[k] * factor(bf.src, s[k], c.a, dk, da, true));
            const uint32_t y = div255(dk * factor(bf.dst, s[k], c.a, dk, da, false));
            out |= std::min<uint32_t>(255, x + y) << (8 * k);
        }
    }
    store32(dst, out);
}

template <BlendKind K, bool Clamp>
void spanScalar(uint8_t* dst, int n, const Texture& tex, int32_t s, int32_t t, int32_t ds,
                int32_t dt, const Modulation& m, BlendFunc bf) {
    constexpr bool kSkip = K != BlendKind::General;  // transparent texels change nothing
    for (int i = 0; i < n; ++i, s += ds, t += dt, dst += 4) {
        Px c;
        if (!sample<Clamp, kSkip>(tex, s, t, c)) continue;
        if (!m.identity) modulate(c, m);
        if (kSkip && c.a == 0) continue;
        blendPixel<K>(dst, c, bf);
    }
}

bool gVectorEnabled = true;

#ifdef LARKSPUR_X86
bool cpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#define LARKSPUR_AVX2 __attribute__((target("avx2"), always_inline)) inline

// div255(x * f) on 16-bit lanes.
LARKSPUR_AVX2 __m256i mulDiv255(__m256i x, __m256i f) {
    x = _mm256_add_epi16(_mm256_mullo_epi16(x, f), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

LARKSPUR_AVX2 __m256i tailMask(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Up to eight source pixels as 16-bit channels in the layout of unpacking dst bytes:
// `lo` holds pixels 0, 1 | 4, 5 and `hi` pixels 2, 3 | 6, 7. Modulates, then blends into
// dst[0..count).
template <BlendKind K>
LARKSPUR_AVX2 void finish8(uint8_t* dst, __m256i lo, __m256i hi, const Modulation& m, __m256i mod, int count) {
    if (!m.identity) {
        lo = _mm256_srli_epi16(_mm256_mullo_epi16(lo, mod), 8);
        hi = _mm256_srli_epi16(_mm256_mullo_epi16(hi, mod), 8);
    }
    const __m256i alphaWords = _mm256_set1_epi64x(int64_t(0x00FF000000000000));
    if (_mm256_testz_si256(_mm256_or_si256(lo, hi), alphaWords)) return;  // all transparent
    const __m256i mask = count < 8 ? tailMask(count) : _mm256_set1_epi32(-1);
    int* d32 = reinterpret_cast<int*>(dst);
    const __m256i d = count < 8 ? _mm256_maskload_epi32(d32, mask)
                                : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    __m256i out;
    if constexpr (K == BlendKind::Normal) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i bcastA = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                                6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
        const __m256i w255 = _mm256_set1_epi16(255);
        const __m256i iaLo = _mm256_sub_epi16(w255, _mm256_shuffle_epi8(lo, bcastA));
        const __m256i iaHi = _mm256_sub_epi16(w255, _mm256_shuffle_epi8(hi, bcastA));
        const __m256i oLo = _mm256_add_epi16(lo, mulDiv255(_mm256_unpacklo_epi8(d, zero), iaLo));
        const __m256i oHi = _mm256_add_epi16(hi, mulDiv255(_mm256_unpackhi_epi8(d, zero), iaHi));
        out = _mm256_packus_epi16(oLo, oHi);  // saturates at 255
    } else {
        out = _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), d);
    }
    if (count < 8)
        _mm256_maskstore_epi32(d32, mask, out);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
}

// The 2x2 block of pixel a (low lane) and pixel b (high lane): [p00 p01 p10 p11] each.
LARKSPUR_AVX2 __m256i loadBlocks(const uint8_t* row0, const uint8_t* row1, int32_t a, int32_t b) {
    const __m128i qa = _mm_castps_si128(_mm_loadh_pi(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + a))),
        reinterpret_cast<const __m64*>(row1 + a)));
    const __m128i qb = _mm_castps_si128(_mm_loadh_pi(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + b))),
        reinterpret_cast<const __m64*>(row1 + b)));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(qa), qb, 1);
}

// Bilinear result of two blocks as 32-bit channels: horizontal lerps by maddubs (texel bytes
// paired as (x0, x1) per channel and row), the vertical one by madd on (top, bottom) pairs.
LARKSPUR_AVX2 __m256i bilinearPair(__m256i blocks, __m256i wx, __m256i wy) {
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                           0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i rows = _mm256_maddubs_epi16(_mm256_shuffle_epi8(blocks, order), wx);
    return _mm256_srli_epi32(_mm256_madd_epi16(rows, wy), 12);
}

// Bilinear span. Edge clamping is folded into the coordinates: a sample left of texel 0 reads
// (0, 1) with weight 0, one right of the last texel reads (w-2, w-1) with weight 64, which
// gives the clamped value exactly. Needs w, h >= 2.
template <BlendKind K>
__attribute__((target("avx2"))) void spanBilinearAvx2(uint8_t* dst, int n, const Texture& tex,
                                                      int32_t s, int32_t t, int32_t ds, int32_t dt,
                                                      const Modulation& m) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i S = _mm256_add_epi32(_mm256_set1_epi32(s - kHalf), _mm256_mullo_epi32(lane, _mm256_set1_epi32(ds)));
    __m256i T = _mm256_add_epi32(_mm256_set1_epi32(t - kHalf), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dt)));
    const __m256i stepS = _mm256_set1_epi32(ds * 8), stepT = _mm256_set1_epi32(dt * 8);
    const __m256i w63 = _mm256_set1_epi32(63), w64 = _mm256_set1_epi32(64);
    const __m256i stride = _mm256_set1_epi32(tex.w), zero = _mm256_setzero_si256();
    const __m256i maxX = _mm256_set1_epi32(tex.w - 2), maxY = _mm256_set1_epi32(tex.h - 2);
    const __m256i mod = _mm256_set1_epi64x(int64_t(uint64_t(m.m[0]) | uint64_t(m.m[1]) << 16 |
                                                   uint64_t(m.m[2]) << 32 | uint64_t(m.m[3]) << 48));
    // Pairs (0,4), (1,5), (2,6), (3,7) pack back into pixel order.
    const __m256i sel0 = _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4), sel1 = _mm256_setr_epi32(1, 1, 1, 1, 5, 5, 5, 5);
    const __m256i sel2 = _mm256_setr_epi32(2, 2, 2, 2, 6, 6, 6, 6), sel3 = _mm256_setr_epi32(3, 3, 3, 3, 7, 7, 7, 7);
    const uint8_t* row0 = tex.px;
    const uint8_t* row1 = tex.px + size_t(tex.w) * 4;
    alignas(32) int32_t off[8];
    for (int i = 0; i < n; i += 8, dst += 32) {
        const int count = std::min(8, n - i);
        __m256i x0 = _mm256_srai_epi32(S, 16), y0 = _mm256_srai_epi32(T, 16);
        __m256i fx = _mm256_and_si256(_mm256_srli_epi32(S, 10), w63);
        __m256i fy = _mm256_and_si256(_mm256_srli_epi32(T, 10), w63);
        fx = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, x0), fx);
        fx = _mm256_blendv_epi8(fx, w64, _mm256_cmpgt_epi32(x0, maxX));
        fy = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, y0), fy);
        fy = _mm256_blendv_epi8(fy, w64, _mm256_cmpgt_epi32(y0, maxY));
        x0 = _mm256_min_epi32(_mm256_max_epi32(x0, zero), maxX);
        y0 = _mm256_min_epi32(_mm256_max_epi32(y0, zero), maxY);
        __m256i o = _mm256_add_epi32(_mm256_mullo_epi32(y0, stride), x0);
        if (count < 8) o = _mm256_and_si256(o, tailMask(count));  // lanes past the span read texel 0
        _mm256_store_si256(reinterpret_cast<__m256i*>(off), _mm256_slli_epi32(o, 2));
        S = _mm256_add_epi32(S, stepS);
        T = _mm256_add_epi32(T, stepT);
        // Byte weights (64 - fx, fx) repeated; word weights (64 - fy, fy).
        const __m256i bx = _mm256_or_si256(_mm256_sub_epi32(w64, fx), _mm256_slli_epi32(fx, 8));
        const __m256i wx = _mm256_or_si256(bx, _mm256_slli_epi32(bx, 16));
        const __m256i wy = _mm256_or_si256(_mm256_sub_epi32(w64, fy), _mm256_slli_epi32(fy, 16));
        const __m256i r0 = bilinearPair(loadBlocks(row0, row1, off[0], off[4]), _mm256_permutevar8x32_epi32(wx, sel0),
                                        _mm256_permutevar8x32_epi32(wy, sel0));
        const __m256i r1 = bilinearPair(loadBlocks(row0, row1, off[1], off[5]), _mm256_permutevar8x32_epi32(wx, sel1),
                                        _mm256_permutevar8x32_epi32(wy, sel1));
        const __m256i r2 = bilinearPair(loadBlocks(row0, row1, off[2], off[6]), _mm256_permutevar8x32_epi32(wx, sel2),
                                        _mm256_permutevar8x32_epi32(wy, sel2));
        const __m256i r3 = bilinearPair(loadBlocks(row0, row1, off[3], off[7]), _mm256_permutevar8x32_epi32(wx, sel3),
                                        _mm256_permutevar8x32_epi32(wy, sel3));
        finish8<K>(dst, _mm256_packus_epi32(r0, r1), _mm256_packus_epi32(r2, r3), m, mod, count);
    }
}

// Texel-aligned span along a texture row (1:1, possibly mirrored): every weight is 0, so the
// sample is one texel.
template <BlendKind K>
__attribute__((target("avx2"))) void spanRowCopyAvx2(uint8_t* dst, int n, const Texture& tex, int x0,
                                                     int y0, int dir, const Modulation& m) {
    const __m256i mod = _mm256_set1_epi64x(int64_t(uint64_t(m.m[0]) | uint64_t(m.m[1]) << 16 |
                                                   uint64_t(m.m[2]) << 32 | uint64_t(m.m[3]) << 48));
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0), zero = _mm256_setzero_si256();
    const uint8_t* row = tex.px + size_t(y0) * size_t(tex.w) * 4;
    for (int i = 0; i < n; i += 8, dst += 32) {
        const int count = std::min(8, n - i);
        const int x = x0 + i * dir;
        __m256i p;
        if (dir > 0) {
            const auto* src = reinterpret_cast<const int*>(row + size_t(x) * 4);
            p = count < 8 ? _mm256_maskload_epi32(src, tailMask(count))
                          : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        } else if (count == 8) {
            p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + size_t(x - 7) * 4));
            p = _mm256_permutevar8x32_epi32(p, reverse);
        } else {
            alignas(32) uint32_t tmp[8] = {};
            for (int k = 0; k < count; ++k) tmp[k] = load32(row + size_t(x - k) * 4);
            p = _mm256_load_si256(reinterpret_cast<const __m256i*>(tmp));
        }
        finish8<K>(dst, _mm256_unpacklo_epi8(p, zero), _mm256_unpackhi_epi8(p, zero), m, mod, count);
    }
}
#endif

// One coordinate's step per target pixel along a row, with its reciprocal for span limits.
struct Step {
    int64_t d;
    double inv;  // 1 / |d|
};

// ceil(a / e) for e > 0, exact: the estimate from the reciprocal is corrected in integers.
int64_t ceilDiv(int64_t a, int64_t e, double inv) {
    int64_t q = int64_t(std::ceil(double(a) * inv));
    while (q * e < a) ++q;
    while ((q - 1) * e >= a) --q;
    return q;
}

// Narrows [xa, xb) to the x where lo <= base + x * d < hi.
void clipSpan(int64_t base, const Step& st, int64_t lo, int64_t hi, int64_t& xa, int64_t& xb) {
    if (st.d > 0) {
        xa = std::max(xa, ceilDiv(lo - base, st.d, st.inv));
        xb = std::min(xb, ceilDiv(hi - base, st.d, st.inv));
    } else if (st.d < 0) {
        xa = std::max(xa, ceilDiv(base - hi + 1, -st.d, st.inv));
        xb = std::min(xb, ceilDiv(base - lo + 1, -st.d, st.inv));
    } else if (base < lo || base >= hi) {
        xb = xa;
    }
}

template <BlendKind K>
void rasterize(Image& target, const Texture& tex, const Affine& texToTarget, const Modulation& m,
               BlendFunc bf) {
    // Target rows covered by the quad.
    const double cx[4] = {0, double(tex.w), 0, double(tex.w)}, cy[4] = {0, 0, double(tex.h), double(tex.h)};
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
        const double x = texToTarget.a * cx[i] + texToTarget.c * cy[i] + texToTarget.tx;
        const double y = texToTarget.b * cx[i] + texToTarget.d * cy[i] + texToTarget.ty;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    if (!(maxX > 0 && minX < target.width && maxY > 0 && minY < target.height)) return;
    const int yStart = int(std::max(0.0, std::floor(minY)));
    const int yEnd = int(std::min(double(target.height), std::ceil(maxY) + 1));
    const int64_t xLo = int64_t(std::max(0.0, std::floor(minX)));
    const int64_t xHi = int64_t(std::min(double(target.width), std::ceil(maxX) + 1));

    const Affine inv = texToTarget.inverse();
    // Beyond this many texels per pixel the quad is far below a pixel wide: nothing to draw.
    const double kMaxStep = 1024;
    if (!(std::fabs(inv.a) < kMaxStep && std::fabs(inv.b) < kMaxStep && std::fabs(inv.c) < kMaxStep &&
          std::fabs(inv.d) < kMaxStep))
        return;
    const int64_t dsdx = std::llround(inv.a * kOne), dtdx = std::llround(inv.b * kOne);
    const int64_t dsdy = std::llround(inv.c * kOne), dtdy = std::llround(inv.d * kOne);
    const int64_t s00 = std::llround((inv.a * 0.5 + inv.c * 0.5 + inv.tx) * kOne);
    const int64_t t00 = std::llround((inv.b * 0.5 + inv.d * 0.5 + inv.ty) * kOne);

    const int64_t W = int64_t(tex.w) * kOne, H = int64_t(tex.h) * kOne;
    // Every pixel centre lands on a texel centre: sampling reduces to one texel.
    [[maybe_unused]] const bool aligned = dsdx % kOne == 0 && dtdx % kOne == 0 && dsdy % kOne == 0 &&
                                          dtdy % kOne == 0 && (s00 - kHalf) % kOne == 0 &&
                                          (t00 - kHalf) % kOne == 0;
#ifdef LARKSPUR_X86
    const bool vec = gVectorEnabled && K != BlendKind::General && cpuHasAvx2() && tex.w >= 2 && tex.h >= 2;
    const bool rowCopy = vec && aligned && dtdx == 0 && (dsdx == kOne || dsdx == -kOne);
#endif
    const Step sx{dsdx, dsdx ? 1.0 / double(std::llabs(dsdx)) : 0.0};
    const Step tx{dtdx, dtdx ? 1.0 / double(std::llabs(dtdx)) : 0.0};

    for (int y = yStart; y < yEnd; ++y) {
        const int64_t bs = s00 + y * dsdy, bt = t00 + y * dtdy;
        int64_t fa = xLo, fb = xHi;
        clipSpan(bs, sx, 0, W, fa, fb);
        clipSpan(bt, tx, 0, H, fa, fb);
        if (fa >= fb) continue;
        uint8_t* row = target.at(0, y);
        auto sAt = [&](int64_t x) { return int32_t(bs + x * dsdx); };
        auto tAt = [&](int64_t x) { return int32_t(bt + x * dtdx); };
        const int32_t ds = int32_t(dsdx), dt = int32_t(dtdx);
#ifdef LARKSPUR_X86
        if (rowCopy) {
            spanRowCopyAvx2<K>(row + fa * 4, int(fb - fa), tex, int((sAt(fa) - kHalf) >> kFracBits),
                               int((tAt(fa) - kHalf) >> kFracBits), dsdx > 0 ? 1 : -1, m);
            continue;
        }
        if (vec) {
            spanBilinearAvx2<K>(row + fa * 4, int(fb - fa), tex, sAt(fa), tAt(fa), ds, dt, m);
            continue;
        }
#endif
        // Scalar: clamped samples at the ends, unclamped ones where both neighbours exist.
        int64_t ia = fa, ib = fb;
        clipSpan(bs, sx, kHalf, W - kHalf, ia, ib);
        clipSpan(bt, tx, kHalf, H - kHalf, ia, ib);
        if (ia >= ib) ia = ib = fb;
        if (ia > fa) spanScalar<K, true>(row + fa * 4, int(ia - fa), tex, sAt(fa), tAt(fa), ds, dt, m, bf);
        if (ib > ia) spanScalar<K, false>(row + ia * 4, int(ib - ia), tex, sAt(ia), tAt(ia), ds, dt, m, bf);
        if (fb > ib) spanScalar<K, true>(row + ib * 4, int(fb - ib), tex, sAt(ib), tAt(ib), ds, dt, m, bf);
    }
}

}  // namespace

bool vectorKernelsAvailable() {
#ifdef LARKSPUR_X86
    return cpuHasAvx2();
#else
    return false;
#endif
}

void setVectorKernelsEnabled(bool on) { gVectorEnabled = on; }

RenderContext contextFor(Image& target) {
    RenderContext ctx;
    ctx.target = &target;
    ctx.worldToTarget = Affine{1, 0, 0, -1, 0, double(target.height)};
    return ctx;
}

void renderTree(Node* node, RenderContext& ctx, const Affine& parentWorld) {
    if (node) node->visit(ctx, parentWorld);
}

void drawImage(RenderContext& ctx, const Image& img, const Affine& world, bool flipX, Color3 color,
               int opacity, BlendFunc blend) {
    if (!ctx.target || ctx.target->empty() || img.empty() || &img == ctx.target) return;
    if (size_t(img.width) * size_t(img.height) * 4 > img.pixels.size()) return;
    // Texel space (x right, y down, row 0 on top) to content space (y up), then to the target.
    const double w = img.width, h = img.height;
    const Affine texToContent = flipX ? Affine{-1, 0, 0, -1, w, h} : Affine{1, 0, 0, -1, 0, h};
    const Affine texToTarget = ctx.worldToTarget * world * texToContent;
    const double det = texToTarget.a * texToTarget.d - texToTarget.b * texToTarget.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !std::isfinite(texToTarget.tx) ||
        !std::isfinite(texToTarget.ty))
        return;
    if (img.width >= (1 << 14) || img.height >= (1 << 14)) return;

    const Modulation m = modulationFor(color, opacity);
    const Texture tex{img.pixels.data(), img.width, img.height};
    if (blend == kBlendNormal) {
        if (m.m[3] == 0) return;  // fully transparent: nothing changes
        rasterize<BlendKind::Normal>(*ctx.target, tex, texToTarget, m, blend);
    } else if (blend == BlendFunc{gl::ONE, gl::ONE}) {
        if (m.m[3] == 0 && m.m[0] == 0 && m.m[1] == 0 && m.m[2] == 0) return;
        rasterize<BlendKind::Add>(*ctx.target, tex, texToTarget, m, blend);
    } else {
        rasterize<BlendKind::General>(*ctx.target, tex, texToTarget, m, blend);
    }
}

void clearImage(Image& img, Color4 c) {
    const uint8_t px[4] = {uint8_t(div255(c.r * c.a)), uint8_t(div255(c.g * c.a)),
                           uint8_t(div255(c.b * c.a)), c.a};
    const size_t n = size_t(std::max(0, img.width)) * size_t(std::max(0, img.height));
    if (img.pixels.size() < n * 4) img.pixels.resize(n * 4);
    for (size_t i = 0; i < n; ++i) std::memcpy(&img.pixels[i * 4], px, 4);
}

void coverBlack(Image& img, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    if (alpha == 0) return;
    const uint32_t ia = 255 - uint32_t(alpha);
    uint8_t* p = img.pixels.data();
    const size_t n = img.pixels.size() / 4;
    for (size_t i = 0; i < n; ++i, p += 4) {
        p[0] = uint8_t(div255(p[0] * ia));
        p[1] = uint8_t(div255(p[1] * ia));
        p[2] = uint8_t(div255(p[2] * ia));
        p[3] = uint8_t(uint32_t(alpha) + div255(p[3] * ia));
    }
}

void Sprite::draw(RenderContext& ctx, const Affine& world) {
    if (!image_) return;
    drawImage(ctx, *image_, world, flipX_, getColor(), getOpacity(), blend_);
}

}  // namespace engine
