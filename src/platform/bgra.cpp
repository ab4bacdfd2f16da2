#include "platform/bgra.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// Pixels compared as one run: two 128-bit vectors (SSE2, which every
// x86-64 processor has).
constexpr int32_t kRun = 8;

// Red and blue trade places; green and alpha stay.
inline uint32_t swapRedBlue(uint32_t v) { return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu); }

// Every channel times k / 255, rounded: two channels at a time in 16-bit
// lanes, where (t + (t >> 8)) >> 8 with t = c * k + 128 is exactly
// round(c * k / 255) for bytes.
inline uint32_t scale(uint32_t v, uint32_t k) {
    uint32_t rb = (v & 0x00FF00FFu) * k + 0x00800080u;
    uint32_t ag = ((v >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// The same two steps on four pixels at once.
inline __m128i swapRedBlue4(__m128i v) {
    const __m128i rb = _mm_and_si128(v, _mm_set1_epi32(0x00FF00FF));
    const __m128i ga = _mm_and_si128(v, _mm_set1_epi32(int32_t(0xFF00FF00u)));
    return _mm_or_si128(ga, _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16)));
}

inline __m128i scale4(__m128i v, __m128i k) {
    const __m128i low = _mm_set1_epi16(0x00FF), half = _mm_set1_epi16(0x0080);
    __m128i rb = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(v, low), k), half);
    __m128i ag = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(v, 8), k), half);
    rb = _mm_srli_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), 8);
    ag = _mm_andnot_si128(low, _mm_add_epi16(ag, _mm_srli_epi16(ag, 8)));
    return _mm_or_si128(rb, ag);
}

// A whole run: converts eight pixels and says whether any changed.
template <bool Scaled>
inline bool convertRun(uint8_t* to, const uint8_t* from, __m128i k) {
    __m128i changed = _mm_setzero_si128();
    for (int i = 0; i < kRun; i += 4) {
        __m128i v = swapRedBlue4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 4)));
        if constexpr (Scaled) v = scale4(v, k);
        __m128i* at = reinterpret_cast<__m128i*>(to + i * 4);
        changed = _mm_or_si128(changed, _mm_xor_si128(v, _mm_loadu_si128(at)));
        _mm_storeu_si128(at, v);
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(changed, _mm_setzero_si128())) != 0xFFFF;
}

// The last, shorter run of a row, a pixel at a time.
template <bool Scaled>
inline bool convertTail(uint8_t* to, const uint8_t* from, int32_t n, uint32_t k) {
    uint32_t changed = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t v, old;
        std::memcpy(&v, from + size_t(i) * 4, 4);
        std::memcpy(&old, to + size_t(i) * 4, 4);
        v = swapRedBlue(v);
        if constexpr (Scaled) v = scale(v, k);
        changed |= v ^ old;
        std::memcpy(to + size_t(i) * 4, &v, 4);
    }
    return changed != 0;
}

// The pixels of `area` (inside the image) of each row.
template <bool Scaled>
PixelRect convertImage(uint8_t* dst, const uint8_t* rgba, int32_t width, PixelRect area, uint8_t alpha) {
    const __m128i k = _mm_set1_epi16(int16_t(alpha));
    PixelRect dirty{width, area.bottom, 0, 0};
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const size_t row = size_t(y) * size_t(width) * 4;
        uint8_t* to = dst + row;
        const uint8_t* from = rgba + row;
        int32_t first = width, last = 0, x0 = area.left;
        for (; x0 + kRun <= area.right; x0 += kRun) {
            if (!convertRun<Scaled>(to + size_t(x0) * 4, from + size_t(x0) * 4, k)) continue;
            first = std::min(first, x0);
            last = x0 + kRun;
        }
        if (x0 < area.right &&
            convertTail<Scaled>(to + size_t(x0) * 4, from + size_t(x0) * 4, area.right - x0, alpha)) {
            first = std::min(first, x0);
            last = area.right;
        }
        if (first >= last) continue;
        dirty.left = std::min(dirty.left, first);
        dirty.right = std::max(dirty.right, last);
        dirty.top = std::min(dirty.top, y);
        dirty.bottom = y + 1;
    }
    return dirty;
}

}  // namespace

PixelRect convertChanged(uint8_t* dst, const uint8_t* rgba, int32_t width, int32_t height, uint8_t alpha,
                         const PixelRect* within) {
    PixelRect area{0, 0, width, height};
    if (within) {
        area.left = std::clamp(within->left, 0, width);
        area.top = std::clamp(within->top, 0, height);
        area.right = std::clamp(within->right, area.left, width);
        area.bottom = std::clamp(within->bottom, area.top, height);
    }
    return alpha == 255 ? convertImage<false>(dst, rgba, width, area, alpha)
                        : convertImage<true>(dst, rgba, width, area, alpha);
}

}  // namespace plat
