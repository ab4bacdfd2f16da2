// The canvas itself and the operations that set pixels directly, without the
// rasterizer.
#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "gfx/canvas/canvas.h"

namespace {

// ceil(v) as an image dimension: 0 for nothing, NaN or less.
int pixelCount(double v) {
    v = std::ceil(v);
    return v > 0 ? (v < INT_MAX ? int(v) : INT_MAX) : 0;
}

// Pixel positions round halves away from zero.
double roundPx(double v) { return std::round(v); }

}  // namespace

Canvas NewCanvas(const Fonts* fonts, double w, double h, double s) {
    Canvas c;
    c.Img = std::make_shared<Image>(pixelCount(w * s), pixelCount(h * s));
    c.S = s;
    c.F = fonts;
    return c;
}

void Canvas::HLine(Color c, double x0, double x1, double y) {
    Image& img = *Img;
    const double row = roundPx(y * S);
    if (!(row >= 0 && row < img.H)) return;
    const double from = roundPx(x0 * S), to = roundPx(x1 * S);
    if (std::isnan(from) || std::isnan(to)) return;
    const int a = int(std::clamp(from, 0.0, double(img.W))), b = int(std::clamp(to, 0.0, double(img.W)));
    for (int x = a; x < b; ++x) blendPx(img, x, int(row), c, 255);
}

void Canvas::VLine(Color c, double x, double y0, double y1) {
    Image& img = *Img;
    const double col = roundPx(x * S);
    if (!(col >= 0 && col < img.W)) return;
    const double from = roundPx(y0 * S), to = roundPx(y1 * S);
    if (std::isnan(from) || std::isnan(to)) return;
    const int a = int(std::clamp(from, 0.0, double(img.H))), b = int(std::clamp(to, 0.0, double(img.H)));
    for (int y = a; y < b; ++y) blendPx(img, int(col), y, c, 255);
}

std::shared_ptr<Image> Canvas::Crop(double h) const {
    const double n = std::ceil(h * S);
    if (!(n < Img->H)) return Img;
    const int rows = n > 0 ? int(n) : 0;
    auto out = std::make_shared<Image>(Img->W, rows);
    std::copy_n(Img->Pix.begin(), out->Pix.size(), out->Pix.begin());
    return out;
}

void dotPx(Canvas& c, Color col, bool square, double cx, double cy, double r) { dotPx(*c.Img, col, square, cx, cy, r); }

void dotPx(Image& img, Color col, bool square, double cx, double cy, double r) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return;
    // Pixels past r + 1 from the centre get no coverage: only visit the box.
    const double bx0 = std::max(std::floor(cx - r - 1), 0.0), bx1 = std::min(std::ceil(cx + r + 1), double(img.W));
    const double by0 = std::max(std::floor(cy - r - 1), 0.0), by1 = std::min(std::ceil(cy + r + 1), double(img.H));
    if (bx0 >= bx1 || by0 >= by1) return;
    const int x0 = int(bx0), x1 = int(bx1), y0 = int(by0), y1 = int(by1);
    for (int py = y0; py < y1; ++py) {
        const double dy = py + 0.5 - cy;
        for (int px = x0; px < x1; ++px) {
            const double dx = px + 0.5 - cx;
            double cov;
            if (square)
                cov = std::clamp(0.5 + r - std::fabs(dx), 0.0, 1.0) * std::clamp(0.5 + r - std::fabs(dy), 0.0, 1.0);
            else
                cov = std::clamp(0.5 + r - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            if (cov > 0) blendPx(img, px, py, col, uint8_t(cov * 255));
        }
    }
}

namespace {

// The composite of overPremul; with `clear`, every source pixel that is not
// already transparent is zeroed once it has been laid on.
template <bool clear>
void overPremulPixels(uint8_t* d, std::conditional_t<clear, uint8_t*, const uint8_t*> s, size_t n) {
    // Four pixels at a time in 16-bit lanes: d·(255 − a) + 127 stays below
    // 2^16, and x ÷ 255 = (x + 1 + ((x + 1) >> 8)) >> 8 holds exactly over
    // that range. The saturating add keeps a source that is not properly
    // premultiplied from wrapping around; pixels with zero source alpha are
    // left exactly as they were.
    const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255), c127 = _mm_set1_epi16(127),
                  c1 = _mm_set1_epi16(1), alphaMask = _mm_set1_epi32(int(0xff000000u));
    auto four = [&](uint8_t* d, decltype(s) s) {
        const __m128i sv = _mm_loadu_si128((const __m128i*)s);
        const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), zero);
        if (_mm_movemask_epi8(transparent) == 0xffff) {
            // A transparent pixel of a properly premultiplied layer is all
            // zeros; any other bytes are cleared all the same.
            if constexpr (clear)
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(sv, zero)) != 0xffff) _mm_storeu_si128((__m128i*)s, zero);
            return;
        }
        const __m128i dv = _mm_loadu_si128((const __m128i*)d);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(dv, zero)) == 0xffff) {
            // Over nothing the result is the source itself: a kept picture
            // laid on an empty part of a layer.
            _mm_storeu_si128((__m128i*)d, _mm_andnot_si128(transparent, sv));
            if constexpr (clear) _mm_storeu_si128((__m128i*)s, zero);
            return;
        }
        auto half = [&](__m128i s8, __m128i d8) {
            // The source alpha of each pixel in all four of its lanes.
            __m128i a = _mm_shufflelo_epi16(s8, _MM_SHUFFLE(3, 3, 3, 3));
            a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
            __m128i x = _mm_add_epi16(_mm_mullo_epi16(d8, _mm_sub_epi16(c255, a)), c127);
            x = _mm_add_epi16(x, c1);
            return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
        };
        const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        const __m128i out = _mm_adds_epu8(sv, _mm_packus_epi16(lo, hi));
        _mm_storeu_si128((__m128i*)d, _mm_or_si128(_mm_and_si128(transparent, dv), _mm_andnot_si128(transparent, out)));
        if constexpr (clear) _mm_storeu_si128((__m128i*)s, zero);
    };
    // Sixteen source pixels whose bytes are all zero are passed over at
    // once: most of a content layer is empty.
    size_t i = 0;
    for (; i + 16 <= n; i += 16, d += 64, s += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128((const __m128i*)s), _mm_loadu_si128((const __m128i*)(s + 16))),
                                         _mm_or_si128(_mm_loadu_si128((const __m128i*)(s + 32)), _mm_loadu_si128((const __m128i*)(s + 48))));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xffff) continue;
        for (int q = 0; q < 64; q += 16) four(d + q, s + q);
    }
    for (; i + 4 <= n; i += 4, d += 16, s += 16) four(d, s);
    for (; i < n; ++i, d += 4, s += 4) {
        const unsigned a = s[3];
        if (a != 0) {
            const unsigned ia = 255 - a;
            for (int k = 0; k < 4; ++k) d[k] = uint8_t(std::min(255u, s[k] + (d[k] * ia + 127) / 255));
        }
        if constexpr (clear) std::fill_n(s, 4, uint8_t(0));
    }
}

}  // namespace

bool anyNonZero(const uint8_t* p, size_t bytes) {
    // Against a block of zeros that stays in the nearest cache: the
    // library's memcmp is faster than any loop of ours.
    static constexpr uint8_t zeros[4096] = {};
    for (size_t i = 0; i < bytes; i += sizeof zeros)
        if (std::memcmp(p + i, zeros, std::min(sizeof zeros, bytes - i)) != 0) return true;
    return false;
}

void overPremul(Image& dst, std::span<const uint8_t> src) {
    overPremulPixels<false>(dst.Pix.data(), src.data(), std::min(dst.Pix.size(), src.size()) / 4);
}

void overPremul(uint8_t* dst, const uint8_t* src, size_t pixels) { overPremulPixels<false>(dst, src, pixels); }

void overPremulTake(Image& dst, std::span<uint8_t> src) {
    overPremulPixels<true>(dst.Pix.data(), src.data(), std::min(dst.Pix.size(), src.size()) / 4);
}

void overPremulTake(uint8_t* dst, uint8_t* src, size_t pixels) { overPremulPixels<true>(dst, src, pixels); }
