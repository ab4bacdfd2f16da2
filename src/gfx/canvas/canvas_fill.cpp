// Filling polygons: bounding box and size cap, one coverage pass, blending.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define PELMAR_AVX2_BLEND 1
#endif

#include "gfx/canvas/canvas.h"
#include "gfx/canvas/cpu.h"

namespace {

// Larger fills are dropped rather than rasterized.
constexpr double maxFillPixels = 16777216.0;  // 2^24

// The translucent blend below in 16-bit lanes: k + old × ia is at most 65152,
// and for every 16-bit x, x × 0x8081 >> 23 equals x ÷ 255 truncated.
#if defined(__SSE2__)
// Four pixels at a time; returns how many it blended.
int blendRunSse2(uint8_t* p, int n, const unsigned k[4], unsigned ia) {
    const short k0 = short(k[0]), k1 = short(k[1]), k2 = short(k[2]), k3 = short(k[3]);
    const __m128i vk = _mm_setr_epi16(k0, k1, k2, k3, k0, k1, k2, k3);
    const __m128i via = _mm_set1_epi16(short(ia)), magic = _mm_set1_epi16(short(0x8081)), zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(p + 4 * i);
        const __m128i old = _mm_loadu_si128(at);
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(old, zero), via), vk);
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(old, zero), via), vk);
        lo = _mm_srli_epi16(_mm_mulhi_epu16(lo, magic), 7);
        hi = _mm_srli_epi16(_mm_mulhi_epu16(hi, magic), 7);
        _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
    }
    return i;
}
#endif

#if defined(PELMAR_AVX2_BLEND)
// Eight pixels at a time, on processors that have AVX2 (the build targets
// plain x86-64, so this is chosen at run time). Returns how many it blended.
__attribute__((target("avx2"))) int blendRunAvx2(uint8_t* p, int n, const unsigned k[4], unsigned ia) {
    const short k0 = short(k[0]), k1 = short(k[1]), k2 = short(k[2]), k3 = short(k[3]);
    const __m256i vk = _mm256_setr_epi16(k0, k1, k2, k3, k0, k1, k2, k3, k0, k1, k2, k3, k0, k1, k2, k3);
    const __m256i via = _mm256_set1_epi16(short(ia)), magic = _mm256_set1_epi16(short(0x8081)), zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* at = reinterpret_cast<__m256i*>(p + 4 * i);
        const __m256i old = _mm256_loadu_si256(at);
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(old, zero), via), vk);
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(old, zero), via), vk);
        lo = _mm256_srli_epi16(_mm256_mulhi_epu16(lo, magic), 7);
        hi = _mm256_srli_epi16(_mm256_mulhi_epu16(hi, magic), 7);
        _mm256_storeu_si256(at, _mm256_packus_epi16(lo, hi));  // unpack and pack both work per 128-bit half
    }
    return i;
}

#endif

// blendPx over n pixels that share the effective alpha a (coverage × colour
// alpha ÷ 255). Same arithmetic, so the result is identical pixel for pixel;
// the inside of a shape is one long run, blended four pixels at a time.
inline void blendRun(uint8_t* p, int n, Color c, unsigned a) {
    if (a == 0) return;
    int i = 0;
    if (a == 255) {
        const uint8_t opaque[4] = {c.R, c.G, c.B, 255};
        uint32_t v;
        std::memcpy(&v, opaque, 4);
#if defined(__SSE2__)
        const __m128i four = _mm_set1_epi32(int(v));
        for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * i), four);
#endif
        for (; i < n; ++i) std::memcpy(p + 4 * i, &v, 4);
        return;
    }
    const unsigned ia = 255 - a;
    const unsigned k[4] = {a * c.R + 127, a * c.G + 127, a * c.B + 127, a * 255 + 127};
#if defined(PELMAR_AVX2_BLEND)
    if (n >= 8 && hasAvx2()) i = blendRunAvx2(p, n, k, ia);
#endif
#if defined(__SSE2__)
    if (n - i >= 4) i += blendRunSse2(p + 4 * i, n - i, k, ia);
    // The last pixels, and the short runs along a shape's edges, one at a
    // time with the four channels in one register.
    const __m128i vk = _mm_setr_epi16(short(k[0]), short(k[1]), short(k[2]), short(k[3]), 0, 0, 0, 0);
    const __m128i via = _mm_set1_epi16(short(ia)), magic = _mm_set1_epi16(short(0x8081)), zero = _mm_setzero_si128();
    for (uint8_t* q = p + 4 * i; i < n; ++i, q += 4) {
        int v;
        std::memcpy(&v, q, 4);
        __m128i px = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), via), vk);
        px = _mm_srli_epi16(_mm_mulhi_epu16(px, magic), 7);
        v = _mm_cvtsi128_si32(_mm_packus_epi16(px, px));
        std::memcpy(q, &v, 4);
    }
#else
    for (uint8_t* q = p + 4 * i; i < n; ++i, q += 4)
        for (int ch = 0; ch < 4; ++ch) q[ch] = uint8_t((k[ch] + q[ch] * ia) / 255);
#endif
}

}  // namespace

void blendCoverage(uint8_t* p, const uint8_t* cov, int n, Color c) {
#if defined(__SSE2__)
    // Four pixels at a time, each with its own alpha a = cov × A ÷ 255 in
    // all four of its lanes. Where a is 0 the formula gives the old byte
    // back, so zero coverage needs no test.
    const __m128i zero = _mm_setzero_si128(), magic = _mm_set1_epi16(short(0x8081));
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(127), alpha = _mm_set1_epi16(short(c.A));
    const __m128i colour = _mm_setr_epi16(c.R, c.G, c.B, 255, c.R, c.G, c.B, 255);
    auto blend = [&](__m128i old, __m128i cov4) {
        const __m128i a = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(cov4, alpha), magic), 7);
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, colour), half),
                                          _mm_mullo_epi16(old, _mm_sub_epi16(full, a)));
        return _mm_srli_epi16(_mm_mulhi_epu16(sum, magic), 7);
    };
    auto four = [&](uint8_t* px, int cov4) {
        __m128i spread = _mm_cvtsi32_si128(cov4);
        spread = _mm_unpacklo_epi8(spread, spread);
        spread = _mm_unpacklo_epi16(spread, spread);  // each coverage byte four times
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
        const __m128i lo = blend(_mm_unpacklo_epi8(old, zero), _mm_unpacklo_epi8(spread, zero));
        const __m128i hi = blend(_mm_unpackhi_epi8(old, zero), _mm_unpackhi_epi8(spread, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px), _mm_packus_epi16(lo, hi));
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        int cov4;
        std::memcpy(&cov4, cov + i, 4);
        if (cov4 != 0) four(p + 4 * i, cov4);
    }
    // The last one to three pixels one at a time, each in the low half of
    // a register.
    for (; i < n; ++i) {
        if (cov[i] == 0) continue;
        uint8_t* px = p + 4 * i;
        int v;
        std::memcpy(&v, px, 4);
        const __m128i out = blend(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), _mm_set1_epi16(short(cov[i])));
        v = _mm_cvtsi128_si32(_mm_packus_epi16(out, out));
        std::memcpy(px, &v, 4);
    }
#else
    for (int i = 0; i < n; ++i, p += 4) {
        const unsigned a = unsigned(cov[i]) * c.A / 255;
        if (a == 0) continue;
        const unsigned ia = 255 - a;
        p[0] = uint8_t((a * c.R + p[0] * ia + 127) / 255);
        p[1] = uint8_t((a * c.G + p[1] * ia + 127) / 255);
        p[2] = uint8_t((a * c.B + p[2] * ia + 127) / 255);
        p[3] = uint8_t((a * 255 + p[3] * ia + 127) / 255);
    }
#endif
}

namespace canvas_detail {

Polys& shapeScratch() {
    thread_local Polys scratch;
    return scratch;
}

CoverageRaster* rasterize(const Image& img, const Polys& polys) {
    if (polys.Pts.empty()) return nullptr;
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const P& p : polys.Pts) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return nullptr;
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    const double bx = std::floor(minX), by = std::floor(minY);
    const double bw = std::ceil(maxX) - bx + 1, bh = std::ceil(maxY) - by + 1;
    if (bw * bh > maxFillPixels) return nullptr;

    // Only the part of the box inside the image is rasterized.
    const double x0 = std::max(bx, 0.0), y0 = std::max(by, 0.0);
    const double x1 = std::min(bx + bw, double(img.W)), y1 = std::min(by + bh, double(img.H));
    if (x0 >= x1 || y0 >= y1) return nullptr;

    CoverageRaster& r = sharedRaster();
    r.reset(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    for (size_t k = 0; k < polys.size(); ++k) {
        std::span<const P> pts = polys[k];
        if (pts.size() < 3) continue;
        for (size_t i = 0; i < pts.size(); ++i) {
            const P& a = pts[i];
            const P& b = pts[i + 1 == pts.size() ? 0 : i + 1];
            r.line(a.X, a.Y, b.X, b.Y);
        }
    }
    return &r;
}

}  // namespace canvas_detail

void blendRow(Image& img, const CoverageRow& row, Color col) {
    uint8_t* line = img.at(0, row.Y);
    for (const CoverageSpan& s : row.Spans) {
        if (s.Mask) blendCoverage(line + 4 * size_t(s.X), s.Mask, s.N, col);
        else blendRun(line + 4 * size_t(s.X), s.N, col, unsigned(s.Cov) * col.A / 255);
    }
}

void fillPxColumns(Canvas& c, const Polys& polys, std::span<const Color> cols, int x0) {
    CoverageRaster* r = canvas_detail::rasterize(*c.Img, polys);
    if (!r) return;
    const int64_t first = x0, last = first + int64_t(cols.size());
    auto colourAt = [&](int x) { return x >= first && x < last ? cols[size_t(x - first)] : Color{}; };
    CoverageRow row;
    while (r->next(row)) {
        uint8_t* line = c.Img->at(0, row.Y);
        for (const CoverageSpan& s : row.Spans) {
            const int end = s.X + s.N;
            for (int x = s.X; x < end;) {
                const Color col = colourAt(x);
                int to = x + 1;
                while (to < end && colourAt(to) == col) ++to;
                if (col.A == 0) {
                    x = to;
                    continue;
                }
                if (s.Mask) blendCoverage(line + 4 * size_t(x), s.Mask + (x - s.X), to - x, col);
                else blendRun(line + 4 * size_t(x), to - x, col, unsigned(s.Cov) * col.A / 255);
                x = to;
            }
        }
    }
}

void fillPx(Canvas& c, const Polys& polys, Color col) {
    if (col.A == 0) return;
    CoverageRaster* r = canvas_detail::rasterize(*c.Img, polys);
    if (!r) return;
    CoverageRow row;
    while (r->next(row)) blendRow(*c.Img, row, col);
}
