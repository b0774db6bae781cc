#include "engine/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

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

// Normal is (one, one minus source alpha), Add (one, one), Erase (source alpha, zero).
enum class BlendKind { Normal, Add, Erase, General };

// Kinds under which a transparent source pixel changes nothing.
constexpr bool skipsClear(BlendKind k) { return k == BlendKind::Normal || k == BlendKind::Add; }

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

// ---- Where an image has visible texels ----

// Linear forms a x + b y over texel indices whose extremes over the visible texels (alpha > 0)
// bound the image's visible part; with the texel box they make a 12-sided hull.
constexpr int kForms = 4;

struct Footprint {
    bool any = false;  // some texel has alpha > 0
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    int64_t a[kForms] = {}, b[kForms] = {}, lo[kForms] = {}, hi[kForms] = {};
    // Per texel row, its longest run [first, second) of opaque texels (alpha 255).
    std::vector<std::pair<int, int>> opaque;
};

bool cpuHasAvx2();

#ifdef LARKSPUR_X86
// runEnd eight texels at a time; returns where it stopped.
__attribute__((target("avx2"))) int runEndAvx2(const uint8_t* row, int x, int end, bool opaque) {
    const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    for (; x + 8 <= end; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + size_t(x) * 4));
        int same = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(p, alpha), alpha)));
        if (!opaque) same = ~same & 0xFF;
        if (same != 0xFF) return x + __builtin_ctz(unsigned(~same));
    }
    return x;
}
#endif

// The first x in [x, end) whose texel's opacity (alpha 255) differs from `opaque`, or end.
int runEnd(const uint8_t* row, int x, int end, bool opaque) {
#ifdef LARKSPUR_X86
    if (cpuHasAvx2()) x = runEndAvx2(row, x, end, opaque);
#endif
    while (x < end && (row[x * 4 + 3] == 255) == opaque) ++x;
    return x;
}

Footprint footprintOf(const Image& img) {
    Footprint f;
    const int w = img.width, h = img.height, m = std::max(w, h);
    // Directions at 30 and 60 degrees either side of the axes, in coordinates scaled to the
    // image's aspect, so that the hull hugs ellipses too.
    const double dirs[kForms][2] = {{0.866, 0.5}, {0.5, 0.866}, {0.866, -0.5}, {0.5, -0.866}};
    for (int k = 0; k < kForms; ++k) {
        f.a[k] = std::llround(64.0 * dirs[k][0] * h / m);
        f.b[k] = std::llround(64.0 * dirs[k][1] * w / m);
        f.lo[k] = INT64_MAX, f.hi[k] = INT64_MIN;
    }
    f.opaque.assign(size_t(h), {0, 0});
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = img.at(0, y);
        int first = 0, last = w - 1;
        while (first < w && row[first * 4 + 3] == 0) ++first;
        if (first == w) continue;
        while (row[last * 4 + 3] == 0) --last;
        auto& run = f.opaque[size_t(y)];
        for (int x = runEnd(row, first, last + 1, false); x <= last;) {
            const int end = runEnd(row, x, last + 1, true);
            if (end - x > run.second - run.first) run = {x, end};
            x = runEnd(row, end, last + 1, false);
        }
        if (!f.any) f.any = true, f.y0 = y, f.x0 = first, f.x1 = last;
        f.y1 = y;
        f.x0 = std::min(f.x0, first), f.x1 = std::max(f.x1, last);
        // A linear form takes its extremes on a row at the row's first or last visible texel.
        for (int k = 0; k < kForms; ++k)
            for (int x : {first, last}) {
                const int64_t v = f.a[k] * x + f.b[k] * y;
                f.lo[k] = std::min(f.lo[k], v), f.hi[k] = std::max(f.hi[k], v);
            }
    }
    return f;
}

// Footprints of shared images, which never change once loaded (the renderer runs on one
// thread). An entry is valid while the image it was made for is alive; a new image at the same
// address finds an expired one. Expired entries are dropped as the table grows.
const Footprint& sharedFootprint(const std::shared_ptr<const Image>& img) {
    struct Entry {
        std::weak_ptr<const Image> owner;
        Footprint fp;
    };
    static std::unordered_map<const Image*, Entry> cache;
    static size_t sweepAt = 64;
    auto it = cache.find(img.get());
    if (it != cache.end() && !it->second.owner.expired()) return it->second.fp;
    if (cache.size() >= sweepAt) {
        std::erase_if(cache, [](const auto& kv) { return kv.second.owner.expired(); });
        sweepAt = std::max<size_t>(64, cache.size() * 2);
    }
    Entry& e = cache[img.get()];
    e.owner = img;
    e.fp = footprintOf(*img);
    return e.fp;
}

// ---- Spans, row by row ----

// ceil(n / e) for e > 0, exact.
int64_t ceilDiv(int64_t n, int64_t e) {
    int64_t q = n / e;
    if (q * e < n) ++q;
    return q;
}

// Narrows [xa, xb) to the x where lo <= base + x d < hi.
void clipRange(int64_t base, int64_t d, int64_t lo, int64_t hi, int64_t& xa, int64_t& xb) {
    if (d > 0) {
        xa = std::max(xa, ceilDiv(lo - base, d));
        xb = std::min(xb, ceilDiv(hi - base, d));
    } else if (d < 0) {
        xa = std::max(xa, ceilDiv(base - hi + 1, -d));
        xb = std::min(xb, ceilDiv(base - lo + 1, -d));
    } else if (base < lo || base >= hi) {
        xb = xa;
    }
}

// Texel coordinates at target pixel (x, y): s = s0 + x dsdx + y dsdy, likewise t.
struct Mapping {
    int64_t s0, t0, dsdx, dtdx, dsdy, dtdy;
};

// Per row: the pixels to draw [xa, xb) and, among them, those whose samples need no edge
// clamping [ia, ib).
struct RowSpan {
    int64_t xa, xb, ia, ib;
};

// The spans row by row. Each end of a span is a bound ceil(n / e) whose numerator n grows by a
// fixed step per row; the bounds are stepped in exact integers without branches.
class RowWalker {
public:
    RowWalker(const Mapping& mp, const Texture& tex, const Footprint* fp, int64_t xLo, int64_t xHi, int& yStart,
              int& yEnd)
        : xLo_(xLo), xHi_(xHi) {
        const int64_t W = int64_t(tex.w) * kOne, H = int64_t(tex.h) * kOne;
        int64_t sLo = 0, sHi = W, tLo = 0, tHi = H;
        Form draw[2 + kForms];
        int nDraw = 0;
        if (fp) {
            // A sample reads texels floor(u) and floor(u) + 1 (u = s - 1/2): it touches the box of
            // visible texels exactly when x0 - 1 <= u < x1 + 1.
            sLo = std::max(sLo, fp->x0 * kOne - kHalf), sHi = std::min(sHi, (fp->x1 + 1) * kOne + kHalf);
            tLo = std::max(tLo, fp->y0 * kOne - kHalf), tHi = std::min(tHi, (fp->y1 + 1) * kOne + kHalf);
        }
        draw[nDraw++] = {mp.s0, mp.dsdx, mp.dsdy, sLo, sHi};
        draw[nDraw++] = {mp.t0, mp.dtdx, mp.dtdy, tLo, tHi};
        if (fp) {
            // Texels read lie within one texel of (u, v) on each axis, so a form over them differs
            // from its value at (u, v) by at most |a| + |b|.
            for (int k = 0; k < kForms; ++k) {
                const int64_t a = fp->a[k], b = fp->b[k], margin = std::llabs(a) + std::llabs(b);
                const int64_t centre = (a + b) * kHalf;  // the form at (s, t) is kOne (a u + b v) + centre
                draw[nDraw++] = {a * mp.s0 + b * mp.t0, a * mp.dsdx + b * mp.dtdx, a * mp.dsdy + b * mp.dtdy,
                                 (fp->lo[k] - margin) * kOne + centre, (fp->hi[k] + margin) * kOne + centre + 1};
            }
        }
        const Form inner[2] = {{mp.s0, mp.dsdx, mp.dsdy, kHalf, W - kHalf}, {mp.t0, mp.dtdx, mp.dtdy, kHalf, H - kHalf}};
        // A form constant along rows holds on an interval of rows.
        int64_t ya = yStart, yb = yEnd;
        for (int i = 0; i < nDraw; ++i)
            if (draw[i].dx == 0) clipRange(draw[i].base, draw[i].dy, draw[i].lo, draw[i].hi, ya, yb);
        yStart = int(ya), yEnd = int(std::max(ya, yb));
        innerA_ = yStart, innerB_ = yEnd;
        for (const Form& f : inner)
            if (f.dx == 0) clipRange(f.base, f.dy, f.lo, f.hi, innerA_, innerB_);
        y_ = yStart;
        nDraw_ = nDraw, nBounds_ = 2 * nDraw + 4;
        for (int i = 0; i < nBounds_; ++i) {
            const bool lower = i < nDraw || (i >= 2 * nDraw && i < 2 * nDraw + 2);
            q_[i] = lower ? INT64_MIN / 4 : INT64_MAX / 4, r_[i] = 0, a_[i] = 0, b_[i] = 0, e_[i] = 1;
        }
        for (int i = 0; i < nDraw; ++i) setForm(i, nDraw + i, draw[i]);
        for (int i = 0; i < 2; ++i) setForm(2 * nDraw + i, 2 * nDraw + 2 + i, inner[i]);
    }

    // The current row's spans; then moves to the next row.
    RowSpan next() {
        RowSpan r{xLo_, xHi_, 0, 0};
        for (int i = 0; i < nDraw_; ++i) r.xa = std::max(r.xa, q_[i]);
        for (int i = nDraw_; i < 2 * nDraw_; ++i) r.xb = std::min(r.xb, q_[i]);
        const int64_t* inner = q_ + 2 * nDraw_;
        r.ia = std::max({r.xa, inner[0], inner[1]});
        r.ib = std::min({r.xb, inner[2], inner[3]});
        if (r.ia >= r.ib || y_ < innerA_ || y_ >= innerB_) r.ia = r.ib = r.xb;
        ++y_;
        for (int i = 0; i < nBounds_; ++i) {
            q_[i] += a_[i];
            r_[i] -= b_[i];
            const int64_t borrow = r_[i] >> 63;  // -1 when r went negative
            r_[i] += e_[i] & borrow;
            q_[i] -= borrow;
        }
        return r;
    }

private:
    // Lower then upper bounds of the drawn span (nDraw_ of each), then of the unclamped one (two
    // of each).
    static constexpr int kBounds = 2 * (2 + kForms) + 4;

    // lo <= base + x dx + y dy < hi
    struct Form {
        int64_t base, dx, dy, lo, hi;
    };

    // ceil(n / e) with n growing by `step` per row: q e - r = n with 0 <= r < e, and
    // step = a e + b with 0 <= b < e.
    void setWalk(int i, int64_t n, int64_t step, int64_t e) {
        q_[i] = ceilDiv(n, e), r_[i] = q_[i] * e - n, e_[i] = e;
        a_[i] = step / e, b_[i] = step - a_[i] * e;
        if (b_[i] < 0) b_[i] += e, --a_[i];
    }
    // Bounds i (lower) and j (upper) of a form from row y_ on; a form constant along rows keeps
    // the unbounded values.
    void setForm(int i, int j, const Form& f) {
        const int64_t v = f.base + y_ * f.dy;
        if (f.dx > 0) {
            setWalk(i, f.lo - v, -f.dy, f.dx);
            setWalk(j, f.hi - v, -f.dy, f.dx);
        } else if (f.dx < 0) {
            setWalk(i, v - f.hi + 1, f.dy, -f.dx);
            setWalk(j, v - f.lo + 1, f.dy, -f.dx);
        }
    }

    int64_t xLo_, xHi_, innerA_, innerB_, y_;
    int nDraw_ = 0, nBounds_ = 0;
    int64_t q_[kBounds], r_[kBounds], a_[kBounds], b_[kBounds], e_[kBounds];
};

// ---- Scalar kernels ----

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
    } else if constexpr (K == BlendKind::Erase) {
        for (int k = 0; k < 4; ++k) out |= div255(s[k] * c.a) << (8 * k);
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
    constexpr bool kSkip = skipsClear(K);
    for (int i = 0; i < n; ++i, s += ds, t += dt, dst += 4) {
        Px c;
        if (!sample<Clamp, kSkip>(tex, s, t, c)) continue;
        if (!m.identity) modulate(c, m);
        if (kSkip && c.a == 0) continue;
        blendPixel<K>(dst, c, bf);
    }
}

template <BlendKind K>
void rowsScalar(Image& target, const Texture& tex, const Mapping& mp, RowWalker& rows, int yStart, int yEnd,
                const Modulation& m, BlendFunc bf) {
    const int32_t ds = int32_t(mp.dsdx), dt = int32_t(mp.dtdx);
    for (int y = yStart; y < yEnd; ++y) {
        const RowSpan r = rows.next();
        if (r.xa >= r.xb) continue;
        const int64_t bs = mp.s0 + y * mp.dsdy, bt = mp.t0 + y * mp.dtdy;
        auto sAt = [&](int64_t x) { return int32_t(bs + x * mp.dsdx); };
        auto tAt = [&](int64_t x) { return int32_t(bt + x * mp.dtdx); };
        uint8_t* row = target.at(0, y);
        // Clamped samples at the ends, unclamped ones where both neighbours exist.
        if (r.ia > r.xa) spanScalar<K, true>(row + r.xa * 4, int(r.ia - r.xa), tex, sAt(r.xa), tAt(r.xa), ds, dt, m, bf);
        if (r.ib > r.ia) spanScalar<K, false>(row + r.ia * 4, int(r.ib - r.ia), tex, sAt(r.ia), tAt(r.ia), ds, dt, m, bf);
        if (r.xb > r.ib) spanScalar<K, true>(row + r.ib * 4, int(r.xb - r.ib), tex, sAt(r.ib), tAt(r.ib), ds, dt, m, bf);
    }
}

bool gVectorEnabled = true;

// Opaque runs of a texture's rows, for a draw that may replace the target's pixels where its
// samples are opaque: the normal blend, no modulation, texture rows along target rows.
using OpaqueRuns = std::vector<std::pair<int, int>>;

// Pixels [a, b) of target row y, within its unclamped span, whose samples read only texels of
// the rows' opaque runs (rows y0 and y0 + 1 at the row's t; texels x0 and x0 + 1 at each s).
std::pair<int64_t, int64_t> opaqueSpan(const OpaqueRuns* runs, const Mapping& mp, int y, const RowSpan& r) {
    if (!runs || r.ia >= r.ib) return {r.xb, r.xb};
    const int y0 = int((mp.t0 + y * mp.dtdy - kHalf) >> kFracBits);  // 0 <= y0 <= h - 2 in the span
    const auto [a0, b0] = (*runs)[size_t(y0)];
    const auto [a1, b1] = (*runs)[size_t(y0) + 1];
    const int64_t lo = std::max(a0, a1), hi = std::min(b0, b1);
    if (hi - lo < 2) return {r.xb, r.xb};
    int64_t a = r.ia, b = r.ib;
    clipRange(mp.s0 + y * mp.dsdy, mp.dsdx, lo * kOne + kHalf, (hi - 1) * kOne + kHalf, a, b);
    return a < b ? std::pair{a, b} : std::pair{r.xb, r.xb};
}

#ifdef LARKSPUR_X86
bool cpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#define LARKSPUR_AVX2 __attribute__((target("avx2"), always_inline)) inline

struct Avx2Consts {
    __m256i order;   // bytes of a 2x2 block [p00 p01 p10 p11] to (p00, p01, p10, p11) per channel
    __m256i bcastA;  // each pixel's alpha word over its four words
    __m256i mod;     // modulation words
    __m256i w64, hiBytes, stride;
    __m256i maxX, maxY, lane;  // for clamped samples
};

// Built out of line so that the compiler keeps the values in registers or on the stack rather
// than rebuilding them inside the loops.
__attribute__((target("avx2"), noinline)) Avx2Consts avx2Consts(int w, int h, const Modulation& m) {
    Avx2Consts c;
    c.order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6,
                               10, 14, 3, 7, 11, 15);
    c.bcastA = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6, 7, 14,
                                15, 14, 15, 14, 15, 14, 15);
    c.mod = _mm256_set1_epi64x(int64_t(uint64_t(m.m[0]) | uint64_t(m.m[1]) << 16 | uint64_t(m.m[2]) << 32 |
                                       uint64_t(m.m[3]) << 48));
    c.w64 = _mm256_set1_epi16(64);
    c.hiBytes = _mm256_set1_epi16(int16_t(0xFF00));
    c.stride = _mm256_set1_epi32(1 | w << 16);
    c.maxX = _mm256_set1_epi32(w - 2), c.maxY = _mm256_set1_epi32(h - 2);
    c.lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return c;
}

LARKSPUR_AVX2 __m256i tailMask(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// round(c k / 255) for 16-bit words c, k with c k <= 65025, as (c k + 128) * 257 >> 16.
LARKSPUR_AVX2 __m256i scaleWords(__m256i c, __m256i k) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(c, k), _mm256_set1_epi16(128)),
                              _mm256_set1_epi16(257));
}

// The black cover over pixels [0, n) of p, eight at a time: each channel becomes
// round(c (255 - alpha) / 255), then alpha is added to the alpha byte (it stays <= 255).
// Returns the pixels done.
__attribute__((target("avx2"))) size_t coverBlackAvx2(uint8_t* p, size_t n, int alpha) {
    const __m256i ia = _mm256_set1_epi16(int16_t(255 - alpha)), zero = _mm256_setzero_si256();
    const __m256i addA = _mm256_set1_epi32(int32_t(uint32_t(alpha) << 24));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* q = reinterpret_cast<__m256i*>(p + i * 4);
        const __m256i d = _mm256_loadu_si256(q);
        const __m256i out = _mm256_packus_epi16(scaleWords(_mm256_unpacklo_epi8(d, zero), ia),
                                                scaleWords(_mm256_unpackhi_epi8(d, zero), ia));
        _mm256_storeu_si256(q, _mm256_add_epi8(out, addA));
    }
    return i;
}

// Stores the eight pixels of `out` to dst[0..count).
LARKSPUR_AVX2 void store8(uint8_t* dst, __m256i out, int count) {
    if (count < 8)
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), tailMask(count), out);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
}

// Eight source pixels as 16-bit channels in the layout of unpacking dst bytes: `lo` holds
// pixels 0, 1 | 4, 5 and `hi` pixels 2, 3 | 6, 7. With `Mod` each channel comes as c << 8
// and is modulated here: (c << 8) * m >> 16 = c * m >> 8. Then blends into dst[0..count), or
// with `opaque` (every source alpha 255 under the normal blend) replaces it.
template <BlendKind K, bool Mod>
LARKSPUR_AVX2 void blend8(uint8_t* dst, __m256i lo, __m256i hi, const Avx2Consts& c, int count, bool opaque = false) {
    if constexpr (Mod) {
        lo = _mm256_mulhi_epu16(lo, c.mod);
        hi = _mm256_mulhi_epu16(hi, c.mod);
    }
    if (opaque) return store8(dst, _mm256_packus_epi16(lo, hi), count);
    const __m256i aLo = _mm256_shuffle_epi8(lo, c.bcastA), aHi = _mm256_shuffle_epi8(hi, c.bcastA);
    if constexpr (K == BlendKind::Erase) {
        // Every channel times the source alpha; the target's pixel is not read.
        return store8(dst, _mm256_packus_epi16(scaleWords(lo, aLo), scaleWords(hi, aHi)), count);
    }
    const __m256i anyA = _mm256_or_si256(aLo, aHi);
    if (_mm256_testz_si256(anyA, anyA)) return;  // all transparent
    const __m256i d = count < 8 ? _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), tailMask(count))
                                : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    __m256i out;
    if constexpr (K == BlendKind::Normal) {
        // s + round(d (255 - sa) / 255) = s + d - round(d sa / 255).
        const __m256i zero = _mm256_setzero_si256();
        const __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
        const __m256i qLo = scaleWords(dLo, aLo), qHi = scaleWords(dHi, aHi);
        const __m256i oLo = _mm256_sub_epi16(_mm256_add_epi16(lo, dLo), qLo);
        const __m256i oHi = _mm256_sub_epi16(_mm256_add_epi16(hi, dHi), qHi);
        out = _mm256_packus_epi16(oLo, oHi);  // saturates at 255
    } else {
        out = _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), d);
    }
    store8(dst, out, count);
}

// The 2x2 blocks at texel offsets a (low lane) and b (high lane): [p00 p01 p10 p11] each.
LARKSPUR_AVX2 __m256i loadBlocks(const uint8_t* row0, const uint8_t* row1, uint32_t a, uint32_t b) {
    const __m128i qa = _mm_castpd_si128(_mm_loadh_pd(
        _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + size_t(a) * 4))),
        reinterpret_cast<const double*>(row1 + size_t(a) * 4)));
    const __m128i qb = _mm_castpd_si128(_mm_loadh_pd(
        _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + size_t(b) * 4))),
        reinterpret_cast<const double*>(row1 + size_t(b) * 4)));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(qa), qb, 1);
}

// Bilinear results of two blocks as 32-bit channels, from their bytes ordered (p00, p01, p10,
// p11) per channel: horizontal lerps by maddubs, the vertical one by madd on (top, bottom)
// pairs. Shifted right by 12, or by 4 leaving c << 8 over 8 low bits to clear, for modulation.
template <bool Mod>
LARKSPUR_AVX2 __m256i bilinearPair(__m256i blocks, __m256i wx, __m256i wy) {
    const __m256i rows = _mm256_maddubs_epi16(blocks, wx);
    return _mm256_srli_epi32(_mm256_madd_epi16(rows, wy), Mod ? 4 : 12);
}

// The blocks of eight samples at texel offsets off[], pairs (0,4), (1,5), (2,6), (3,7) to a
// register, their bytes ordered per channel.
struct Blocks8 {
    __m256i q[4];
};

LARKSPUR_AVX2 Blocks8 fetch8(const uint8_t* row0, const uint8_t* row1, const uint32_t* off, const Avx2Consts& c) {
    Blocks8 b;
    for (int k = 0; k < 4; ++k) b.q[k] = _mm256_shuffle_epi8(loadBlocks(row0, row1, off[k], off[k + 4]), c.order);
    return b;
}

// Filters fetched blocks with weight words (fx, fx) and (fy, fy) per pixel (0..64) and blends
// the eight results into dst[0..count); the pairs pack back into pixel order.
template <BlendKind K, bool Mod>
LARKSPUR_AVX2 void filter8(uint8_t* dst, const Blocks8& b, __m256i fx, __m256i fy, const Avx2Consts& c, int count,
                           bool opaque = false) {
    const __m256i ix = _mm256_sub_epi16(c.w64, fx);
    const __m256i wx = _mm256_add_epi16(_mm256_slli_epi16(fx, 8), ix);            // bytes (64 - fx, fx)
    const __m256i wy = _mm256_blend_epi16(_mm256_sub_epi16(c.w64, fy), fy, 0xAA);  // words (64 - fy, fy)
    const __m256i r0 = bilinearPair<Mod>(b.q[0], _mm256_shuffle_epi32(wx, 0x00), _mm256_shuffle_epi32(wy, 0x00));
    const __m256i r1 = bilinearPair<Mod>(b.q[1], _mm256_shuffle_epi32(wx, 0x55), _mm256_shuffle_epi32(wy, 0x55));
    const __m256i r2 = bilinearPair<Mod>(b.q[2], _mm256_shuffle_epi32(wx, 0xAA), _mm256_shuffle_epi32(wy, 0xAA));
    const __m256i r3 = bilinearPair<Mod>(b.q[3], _mm256_shuffle_epi32(wx, 0xFF), _mm256_shuffle_epi32(wy, 0xFF));
    __m256i lo = _mm256_packus_epi32(r0, r1), hi = _mm256_packus_epi32(r2, r3);
    if constexpr (Mod) lo = _mm256_and_si256(lo, c.hiBytes), hi = _mm256_and_si256(hi, c.hiBytes);
    blend8<K, Mod>(dst, lo, hi, c, count, opaque);
}

// Each pixel's 16-bit coordinate fraction in both words of its lane.
LARKSPUR_AVX2 __m256i fractionWords(__m256i S) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(S, 0xA0), 0xA0); }

// Texel offsets y0 w + x0 of eight samples whose texels all exist (x0 <= w - 2, y0 <= h - 2)
// at S, T (16.16, less half a texel).
LARKSPUR_AVX2 void offsets8(__m256i S, __m256i T, const Avx2Consts& c, uint32_t* off) {
    const __m256i xy = _mm256_blend_epi16(_mm256_srli_epi32(S, 16), T, 0xAA);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(off), _mm256_madd_epi16(xy, c.stride));
}

// Eight samples with edge clamping folded into the coordinates: a sample left of texel 0 reads
// (0, 1) with weight 0, one right of the last texel reads (w-2, w-1) with weight 64, which
// gives the clamped value exactly. Lanes past the span read clamped texels too.
template <BlendKind K, bool Mod>
LARKSPUR_AVX2 void clamped8(uint8_t* dst, const uint8_t* row0, const uint8_t* row1, __m256i S, __m256i T,
                            const Avx2Consts& c, int count) {
    const __m256i zero = _mm256_setzero_si256(), w63 = _mm256_set1_epi32(63), w64 = _mm256_set1_epi32(64);
    __m256i x0 = _mm256_srai_epi32(S, 16), y0 = _mm256_srai_epi32(T, 16);
    __m256i fx = _mm256_and_si256(_mm256_srli_epi32(S, 10), w63);
    __m256i fy = _mm256_and_si256(_mm256_srli_epi32(T, 10), w63);
    fx = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, x0), fx);
    fx = _mm256_blendv_epi8(fx, w64, _mm256_cmpgt_epi32(x0, c.maxX));
    fy = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, y0), fy);
    fy = _mm256_blendv_epi8(fy, w64, _mm256_cmpgt_epi32(y0, c.maxY));
    x0 = _mm256_min_epi32(_mm256_max_epi32(x0, zero), c.maxX);
    y0 = _mm256_min_epi32(_mm256_max_epi32(y0, zero), c.maxY);
    alignas(32) uint32_t off[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(off),
                       _mm256_madd_epi16(_mm256_or_si256(x0, _mm256_slli_epi32(y0, 16)), c.stride));
    filter8<K, Mod>(dst, fetch8(row0, row1, off, c), _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16)),
                    _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16)), c, count);
}

// Asks for the cache lines of pixels [x0, x1) of a target row ahead of their use.
inline void prefetchSpan(const Image& target, int y, int64_t x0, int64_t x1) {
    x0 = std::max<int64_t>(x0, 0), x1 = std::min<int64_t>(x1, target.width);
    if (x0 >= x1) return;
    const uintptr_t first = reinterpret_cast<uintptr_t>(target.at(int(x0), y)) & ~uintptr_t(63);
    const uintptr_t last = reinterpret_cast<uintptr_t>(target.at(int(x1 - 1), y));
    for (uintptr_t a = first; a <= last; a += 64) __builtin_prefetch(reinterpret_cast<const void*>(a), 1);
}

// Bilinear rows. Needs w, h >= 2.
template <BlendKind K, bool Mod>
__attribute__((target("avx2"))) void rowsBilinearAvx2(Image& target, const Texture& tex, const Mapping& mp,
                                                      RowWalker& rows, int yStart, int yEnd, const Modulation& m,
                                                      const OpaqueRuns* opaque) {
    const Avx2Consts c = avx2Consts(tex.w, tex.h, m);
    const uint8_t* const row0 = tex.px;
    const uint8_t* const row1 = tex.px + size_t(tex.w) * 4;
    const int32_t ds = int32_t(mp.dsdx), dt = int32_t(mp.dtdx);
    const __m256i laneS = _mm256_mullo_epi32(c.lane, _mm256_set1_epi32(ds));
    const __m256i laneT = _mm256_mullo_epi32(c.lane, _mm256_set1_epi32(dt));
    const __m256i stepS = _mm256_set1_epi32(int32_t(8u * uint32_t(ds))), stepT = _mm256_set1_epi32(int32_t(8u * uint32_t(dt)));
    for (int y = yStart; y < yEnd; ++y) {
        const RowSpan r = rows.next();
        if (r.xa >= r.xb) continue;
        // The next row's span lies near this one.
        if (y + 1 < yEnd) prefetchSpan(target, y + 1, r.xa - 8, r.xb + 8);
        const int64_t bs = mp.s0 + y * mp.dsdy, bt = mp.t0 + y * mp.dtdy;
        __m256i S = _mm256_add_epi32(_mm256_set1_epi32(int32_t(bs + r.xa * mp.dsdx) - kHalf), laneS);
        __m256i T = _mm256_add_epi32(_mm256_set1_epi32(int32_t(bt + r.xa * mp.dtdx) - kHalf), laneT);
        uint8_t* dst = target.at(int(r.xa), y);
        const int n = int(r.xb - r.xa), fastLo = int(r.ia - r.xa), fastHi = int(r.ib - r.xa);
        const auto [oa, ob] = opaqueSpan(opaque, mp, y, r);
        const int opLo = int(oa - r.xa), opHi = int(ob - r.xa);
        for (int i = 0; i < n;) {
            if (i >= fastLo && i + 8 <= fastHi) {
                // A run of groups whose texels all exist, each group's texels fetched during the
                // group before.
                const int groups = (fastHi - i) / 8;
                uint32_t off[8];
                offsets8(S, T, c, off);
                Blocks8 b = fetch8(row0, row1, off, c);
                for (int g = 0; g < groups; ++g, dst += 32) {
                    const int at = i + 8 * g;
                    const bool opaqueGroup = at >= opLo && at + 8 <= opHi;
                    const Blocks8 cur = b;
                    const __m256i fx = _mm256_srli_epi16(fractionWords(S), 10);
                    const __m256i fy = _mm256_srli_epi16(fractionWords(T), 10);
                    S = _mm256_add_epi32(S, stepS), T = _mm256_add_epi32(T, stepT);
                    if (g + 1 < groups) {
                        offsets8(S, T, c, off);
                        b = fetch8(row0, row1, off, c);
                    }
                    filter8<K, Mod>(dst, cur, fx, fy, c, 8, opaqueGroup);
                }
                i += 8 * groups;
            } else {
                clamped8<K, Mod>(dst, row0, row1, S, T, c, std::min(8, n - i));
                S = _mm256_add_epi32(S, stepS), T = _mm256_add_epi32(T, stepT);
                i += 8, dst += 32;
            }
        }
    }
}

// Texel-aligned rows along texture rows (1:1, possibly mirrored): every weight is 0, so each
// sample is one texel.
template <BlendKind K, bool Mod>
__attribute__((target("avx2"))) void rowsCopyAvx2(Image& target, const Texture& tex, const Mapping& mp,
                                                  RowWalker& rows, int yStart, int yEnd, const Modulation& m,
                                                  const OpaqueRuns* opaque) {
    const Avx2Consts c = avx2Consts(tex.w, tex.h, m);
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0), zero = _mm256_setzero_si256();
    const int dir = mp.dsdx > 0 ? 1 : -1;
    for (int y = yStart; y < yEnd; ++y) {
        const RowSpan r = rows.next();
        if (r.xa >= r.xb) continue;
        const int64_t bs = mp.s0 + y * mp.dsdy, bt = mp.t0 + y * mp.dtdy;
        const int x0 = int((bs + r.xa * mp.dsdx - kHalf) >> kFracBits);
        const int y0 = int((bt + r.xa * mp.dtdx - kHalf) >> kFracBits);
        const uint8_t* row = tex.px + size_t(y0) * size_t(tex.w) * 4;
        uint8_t* dst = target.at(int(r.xa), y);
        const int n = int(r.xb - r.xa);
        const auto [oa, ob] = opaqueSpan(opaque, mp, y, r);
        const int opLo = int(oa - r.xa), opHi = int(ob - r.xa);
        for (int i = 0; i < n;) {
            // Groups end where the opaque run begins and ends.
            const bool opaqueRun = i >= opLo && i < opHi;
            const int count = std::min(8, (opaqueRun ? opHi : i < opLo ? opLo : n) - i);
            const int x = x0 + i * dir;
            if (opaqueRun && dir > 0) {
                std::memcpy(dst, row + size_t(x) * 4, size_t(opHi - i) * 4);
                dst += (opHi - i) * 4, i = opHi;
                continue;
            }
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
            // Bytes to words, as c << 8 when modulating.
            if constexpr (Mod)
                blend8<K, Mod>(dst, _mm256_unpacklo_epi8(zero, p), _mm256_unpackhi_epi8(zero, p), c, count);
            else
                blend8<K, Mod>(dst, _mm256_unpacklo_epi8(p, zero), _mm256_unpackhi_epi8(p, zero), c, count, opaqueRun);
            i += count, dst += 4 * count;
        }
    }
}
#endif

// Draws the texture under texToTarget. With a footprint, skips the pixels whose samples read
// only transparent texels, which change nothing under the normal and additive blends, and
// (vector kernels) writes opaque samples under the normal blend without blending.
template <BlendKind K>
void rasterize(Image& target, const Texture& tex, const Affine& texToTarget, const Modulation& m,
               BlendFunc bf, const Footprint* fp) {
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
    int yStart = int(std::max(0.0, std::floor(minY)));
    int yEnd = int(std::min(double(target.height), std::ceil(maxY) + 1));
    const int64_t xLo = int64_t(std::max(0.0, std::floor(minX)));
    const int64_t xHi = int64_t(std::min(double(target.width), std::ceil(maxX) + 1));

    const Affine inv = texToTarget.inverse();
    // Beyond this many texels per pixel the quad is far below a pixel wide: nothing to draw.
    const double kMaxStep = 1024;
    if (!(std::fabs(inv.a) < kMaxStep && std::fabs(inv.b) < kMaxStep && std::fabs(inv.c) < kMaxStep &&
          std::fabs(inv.d) < kMaxStep))
        return;
    Mapping mp;
    mp.dsdx = std::llround(inv.a * kOne), mp.dtdx = std::llround(inv.b * kOne);
    mp.dsdy = std::llround(inv.c * kOne), mp.dtdy = std::llround(inv.d * kOne);
    mp.s0 = std::llround((inv.a * 0.5 + inv.c * 0.5 + inv.tx) * kOne);
    mp.t0 = std::llround((inv.b * 0.5 + inv.d * 0.5 + inv.ty) * kOne);
    const bool clearTexture = fp && !fp->any;
    if (!skipsClear(K)) fp = nullptr;
    RowWalker rows(mp, tex, fp, xLo, xHi, yStart, yEnd);
    if (K == BlendKind::Erase && clearTexture) {
        // A transparent eraser writes transparent pixels wherever it lies.
        for (int y = yStart; y < yEnd; ++y) {
            const RowSpan r = rows.next();
            if (r.xa < r.xb) std::memset(target.at(int(r.xa), y), 0, size_t(r.xb - r.xa) * 4);
        }
        return;
    }

#ifdef LARKSPUR_X86
    if (gVectorEnabled && K != BlendKind::General && cpuHasAvx2() && tex.w >= 2 && tex.h >= 2) {
        // Every pixel centre lands on a texel centre along a texture row: one texel per sample.
        const bool rowCopy = mp.dtdx == 0 && (mp.dsdx == kOne || mp.dsdx == -kOne) && mp.dsdy % kOne == 0 &&
                             mp.dtdy % kOne == 0 && (mp.s0 - kHalf) % kOne == 0 && (mp.t0 - kHalf) % kOne == 0;
        const OpaqueRuns* opaque = K == BlendKind::Normal && m.identity && fp && mp.dtdx == 0 ? &fp->opaque : nullptr;
        if constexpr (K != BlendKind::General) {
            if (rowCopy)
                m.identity ? rowsCopyAvx2<K, false>(target, tex, mp, rows, yStart, yEnd, m, opaque)
                           : rowsCopyAvx2<K, true>(target, tex, mp, rows, yStart, yEnd, m, nullptr);
            else
                m.identity ? rowsBilinearAvx2<K, false>(target, tex, mp, rows, yStart, yEnd, m, opaque)
                           : rowsBilinearAvx2<K, true>(target, tex, mp, rows, yStart, yEnd, m, nullptr);
        }
        return;
    }
#endif
    rowsScalar<K>(target, tex, mp, rows, yStart, yEnd, m, bf);
}

void draw(RenderContext& ctx, const Image& img, const Affine& world, bool flipX, Color3 color, int opacity,
          BlendFunc blend, const Footprint* fp) {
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
        if (m.m[3] == 0 || (fp && !fp->any)) return;  // nothing visible: nothing changes
        rasterize<BlendKind::Normal>(*ctx.target, tex, texToTarget, m, blend, fp);
    } else if (blend == BlendFunc{gl::ONE, gl::ONE}) {
        if ((m.m[3] == 0 && m.m[0] == 0 && m.m[1] == 0 && m.m[2] == 0) || (fp && !fp->any)) return;
        rasterize<BlendKind::Add>(*ctx.target, tex, texToTarget, m, blend, fp);
    } else if (blend == BlendFunc{gl::SRC_ALPHA, gl::ZERO}) {
        rasterize<BlendKind::Erase>(*ctx.target, tex, texToTarget, m, blend, fp);
    } else {
        rasterize<BlendKind::General>(*ctx.target, tex, texToTarget, m, blend, nullptr);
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
    draw(ctx, img, world, flipX, color, opacity, blend, nullptr);
}

void drawImage(RenderContext& ctx, const std::shared_ptr<const Image>& img, const Affine& world, bool flipX,
               Color3 color, int opacity, BlendFunc blend) {
    if (!img || img->empty() || size_t(img->width) * size_t(img->height) * 4 > img->pixels.size()) return;
    draw(ctx, *img, world, flipX, color, opacity, blend, &sharedFootprint(img));
}

void clearImage(Image& img, Color4 c) {
    const uint8_t px[4] = {uint8_t(div255(c.r * c.a)), uint8_t(div255(c.g * c.a)),
                           uint8_t(div255(c.b * c.a)), c.a};
    const size_t n = size_t(std::max(0, img.width)) * size_t(std::max(0, img.height));
    if (img.pixels.size() < n * 4) img.pixels.resize(n * 4);
    uint32_t v;
    std::memcpy(&v, px, 4);
    uint8_t* p = img.pixels.data();
    for (size_t i = 0; i < n; ++i) store32(p + i * 4, v);
}

void coverBlack(Image& img, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    if (alpha == 0) return;
    const uint32_t ia = 255 - uint32_t(alpha);
    uint8_t* p = img.pixels.data();
    const size_t n = img.pixels.size() / 4;
    size_t i = 0;
#ifdef LARKSPUR_X86
    if (gVectorEnabled && cpuHasAvx2()) i = coverBlackAvx2(p, n, alpha);
#endif
    for (p += i * 4; i < n; ++i, p += 4) {
        p[0] = uint8_t(div255(p[0] * ia));
        p[1] = uint8_t(div255(p[1] * ia));
        p[2] = uint8_t(div255(p[2] * ia));
        p[3] = uint8_t(uint32_t(alpha) + div255(p[3] * ia));
    }
}

void Sprite::draw(RenderContext& ctx, const Affine& world) {
    if (!image_) return;
    drawImage(ctx, image_, world, flipX_, getColor(), getOpacity(), blend_);
}

}  // namespace engine
