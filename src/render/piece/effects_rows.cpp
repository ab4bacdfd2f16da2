#include "render/piece/effects_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/canvas/cpu.h"

namespace {

// ---- Float spans ----

[[gnu::always_inline]] inline void addBody(float* __restrict out, const float* a, const float* b, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = a[i] + b[i];
}
[[gnu::always_inline]] inline void averageBody(float* __restrict out, const float* hi, const float* lo, size_t n,
                                               float div) {
    for (size_t i = 0; i < n; ++i) out[i] = (hi[i] - lo[i]) / div;
}
[[gnu::always_inline]] inline void lerpBody(float* __restrict out, const float* a, const float* b, float t,
                                            float gain, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = (a[i] + (b[i] - a[i]) * t) * gain;
}

// The same bodies compiled for AVX2: the compiler widens them to eight
// floats a step without reordering any operation.
[[gnu::target("avx2")]] void addAvx2(float* out, const float* a, const float* b, size_t n) { addBody(out, a, b, n); }
[[gnu::target("avx2")]] void averageAvx2(float* out, const float* hi, const float* lo, size_t n, float div) {
    averageBody(out, hi, lo, n, div);
}
[[gnu::target("avx2")]] void lerpAvx2(float* out, const float* a, const float* b, float t, float gain, size_t n) {
    lerpBody(out, a, b, t, gain, n);
}

// ---- Pixels as floats ----

// One pixel's four bytes as four floats, and back with truncation. Every
// value written back lies in 0..255, so the saturating packs never clip.
__m128 loadPixel(const uint8_t* p) {
    int v;
    std::memcpy(&v, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(w, zero));
}

void storePixel(uint8_t* p, __m128 f) {
    const __m128i i = _mm_cvttps_epi32(f);
    const __m128i b = _mm_packus_epi16(_mm_packs_epi32(i, i), i);
    const int v = _mm_cvtsi128_si32(b);
    std::memcpy(p, &v, 4);
}

// Two neighbouring pixels in the two halves of one register.
[[gnu::target("avx2")]] __m256 loadPixels2(const uint8_t* p) {
    long long v;
    std::memcpy(&v, p, 8);
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(v)));
}

[[gnu::target("avx2")]] void storePixels2(uint8_t* p, __m256 f) {
    const __m256i i = _mm256_cvttps_epi32(f);
    const __m128i w = _mm_packs_epi32(_mm256_castsi256_si128(i), _mm256_extracti128_si256(i, 1));
    const long long v = _mm_cvtsi128_si64(_mm_packus_epi16(w, w));
    std::memcpy(p, &v, 8);
}

// ---- Glow ----

// One pixel: the sample is a + (b − a)·t per channel.
void glowPixel(uint8_t* p, const float* line, Tap tx) {
    const __m128 a = _mm_loadu_ps(line + size_t(tx.i0) * 4);
    const __m128 b = _mm_loadu_ps(line + size_t(tx.i1) * 4);
    __m128 add = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(tx.t)));
    if (_mm_cvtss_f32(_mm_shuffle_ps(add, add, _MM_SHUFFLE(3, 3, 3, 3))) < 0.5f) return;
    // The alpha byte, a + target·(1 − a/255), can pass 255 only by
    // rounding, which the cap leaves unseen.
    add = _mm_min_ps(add, _mm_setr_ps(HUGE_VALF, HUGE_VALF, HUGE_VALF, 255.0f));
    const __m128 full = _mm_set1_ps(255.0f);
    const __m128 keep = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_div_ps(_mm_shuffle_ps(add, add, _MM_SHUFFLE(3, 3, 3, 3)), full));
    storePixel(p, _mm_min_ps(_mm_add_ps(_mm_mul_ps(loadPixel(p), keep), add), full));
}

void glowRowSse(uint8_t* p, const float* line, int w) {
    const int cells = (w + 1) / 2;
    for (int x = 0; x < w; ++x, p += 4) glowPixel(p, line, tapAt(x, cells));
}

// Pixels 2m + 1 and 2m + 2 both sample cells m and m + 1, at t = 0.25 and
// 0.75, so a pair takes two whole cells and no per-pixel taps. Pixel 0 and
// the last pixel of an even row (whose second cell is clamped) go one by
// one. A pixel below the alpha threshold adds nothing, so its keep is
// 1 − 0/255 = 1, which gives back its own bytes exactly.
struct GlowPairs {
    __m256 full, half, cap, t;

    [[gnu::target("avx2")]] static GlowPairs make() {
        return {_mm256_set1_ps(255.0f), _mm256_set1_ps(0.5f),
                _mm256_setr_ps(HUGE_VALF, HUGE_VALF, HUGE_VALF, 255.0f, HUGE_VALF, HUGE_VALF, HUGE_VALF, 255.0f),
                _mm256_setr_ps(0.25f, 0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f, 0.75f)};
    }
    // The pair's two samples, and the lanes whose pixel is lit.
    [[gnu::target("avx2")]] __m256 sample(const float* cell, __m256& lit) const {
        const __m256 a = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(cell));
        const __m256 b = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(cell + 4));
        const __m256 add = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), t));
        lit = _mm256_cmp_ps(_mm256_permute_ps(add, _MM_SHUFFLE(3, 3, 3, 3)), half, _CMP_GE_OQ);
        return _mm256_and_ps(_mm256_min_ps(add, cap), lit);
    }
    [[gnu::target("avx2")]] __m256 over(__m256 old, __m256 keep, __m256 add) const {
        return _mm256_min_ps(_mm256_add_ps(_mm256_mul_ps(old, keep), add), full);
    }
};

[[gnu::target("avx2")]] void glowRowAvx2(uint8_t* p, const float* line, int w) {
    const GlowPairs g = GlowPairs::make();
    const __m256 one = _mm256_set1_ps(1.0f);
    const int cells = (w + 1) / 2;
    if (w > 0) glowPixel(p, line, tapAt(0, cells));
    int x = 1;
    p += 4;
    const float* cell = line;
    // Two pairs a step, sharing one division for their four alphas.
    for (; x + 4 <= w; x += 4, p += 16, cell += 8) {
        __m256 lit0, lit1;
        const __m256 add0 = g.sample(cell, lit0), add1 = g.sample(cell + 4, lit1);
        if (_mm256_movemask_ps(_mm256_or_ps(lit0, lit1)) == 0) continue;
        // Per half: the alphas of pair 0 and pair 1, then each spread back.
        const __m256 alphas = _mm256_shuffle_ps(add0, add1, _MM_SHUFFLE(3, 3, 3, 3));
        const __m256 keeps = _mm256_sub_ps(one, _mm256_div_ps(alphas, g.full));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m256 r0 = g.over(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(old)),
                                 _mm256_shuffle_ps(keeps, keeps, _MM_SHUFFLE(0, 0, 0, 0)), add0);
        const __m256 r1 = g.over(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(old, old))),
                                 _mm256_shuffle_ps(keeps, keeps, _MM_SHUFFLE(2, 2, 2, 2)), add1);
        // Packing works per half: bytes come out as pixels 0, 2 | 1, 3.
        const __m256i words = _mm256_packs_epi32(_mm256_cvttps_epi32(r0), _mm256_cvttps_epi32(r1));
        const __m256i bytes = _mm256_packus_epi16(words, words);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                         _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)));
    }
    if (x + 2 <= w) {
        __m256 lit;
        const __m256 add = g.sample(cell, lit);
        const __m256 keep = _mm256_sub_ps(one, _mm256_div_ps(_mm256_permute_ps(add, _MM_SHUFFLE(3, 3, 3, 3)), g.full));
        storePixels2(p, g.over(loadPixels2(p), keep, add));
        x += 2;
        p += 8;
    }
    if (x < w) glowPixel(p, line, tapAt(x, cells));
}

// ---- Shadow ----

void shadowRowSse(uint8_t* p, const float* cells, int w, float gain) {
    const __m128 one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f);
    // Both pixels of a cell take the same darkening.
    for (int x = 0; x < w; x += 2, p += 8) {
        float t = cells[x >> 1] * gain;
        if (t < 1.0f) continue;
        t = std::min(t, 235.0f);
        const __m128 keep = _mm_sub_ps(one, _mm_div_ps(_mm_set1_ps(t), full));
        const __m128 add = _mm_setr_ps(0, 0, 0, t);
        storePixel(p, _mm_add_ps(_mm_mul_ps(loadPixel(p), keep), add));
        if (x + 1 < w) storePixel(p + 4, _mm_add_ps(_mm_mul_ps(loadPixel(p + 4), keep), add));
    }
}

// Four cells (eight pixels) a step, their darkenings worked out together.
// A cell under the threshold takes keep 1 and adds 0, which gives back its
// pixels' own bytes exactly.
[[gnu::target("avx2")]] void shadowRowAvx2(uint8_t* p, const float* cells, int w, float gain) {
    const int pairs = w / 2;
    const __m128 one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f), most = _mm_set1_ps(235.0f);
    const __m128 vgain = _mm_set1_ps(gain);
    int c = 0;
    for (; c + 4 <= pairs; c += 4, p += 32) {
        const __m128 t = _mm_mul_ps(_mm_loadu_ps(cells + c), vgain);
        const __m128 dark = _mm_cmpge_ps(t, one);
        if (_mm_movemask_ps(dark) == 0) continue;
        const __m128 add = _mm_and_ps(_mm_min_ps(t, most), dark);
        alignas(16) float keeps[4], adds[4];
        _mm_store_ps(keeps, _mm_sub_ps(one, _mm_div_ps(add, full)));
        _mm_store_ps(adds, add);
        for (int k = 0; k < 4; ++k) {
            const __m256 keep = _mm256_broadcast_ss(keeps + k);
            const __m256 alpha = _mm256_blend_ps(_mm256_setzero_ps(), _mm256_broadcast_ss(adds + k), 0x88);
            storePixels2(p + 8 * k, _mm256_add_ps(_mm256_mul_ps(loadPixels2(p + 8 * k), keep), alpha));
        }
    }
    // The last cells here too: handing them to the plain row measured
    // markedly slower over a whole render.
    for (; c < pairs; ++c, p += 8) {
        float t = cells[c] * gain;
        if (t < 1.0f) continue;
        t = std::min(t, 235.0f);
        const __m256 keep = _mm256_set1_ps(1.0f - t / 255.0f);
        const __m256 add = _mm256_setr_ps(0, 0, 0, t, 0, 0, 0, t);
        storePixels2(p, _mm256_add_ps(_mm256_mul_ps(loadPixels2(p), keep), add));
    }
    if (w % 2) shadowRowSse(p, cells + pairs, 1, gain);
}

}  // namespace

void addSpan(float* out, const float* a, const float* b, size_t n) {
    if (hasAvx2()) addAvx2(out, a, b, n);
    else addBody(out, a, b, n);
}

void averageSpan(float* out, const float* hi, const float* lo, size_t n, float div) {
    if (hasAvx2()) averageAvx2(out, hi, lo, n, div);
    else averageBody(out, hi, lo, n, div);
}

void lerpSpan(float* out, const float* a, const float* b, float t, float gain, size_t n) {
    if (hasAvx2()) lerpAvx2(out, a, b, t, gain, n);
    else lerpBody(out, a, b, t, gain, n);
}

void glowRow(uint8_t* p, const float* line, int w) {
    if (hasAvx2()) glowRowAvx2(p, line, w);
    else glowRowSse(p, line, w);
}

void shadowRow(uint8_t* p, const float* cells, int w, float gain) {
    if (hasAvx2()) shadowRowAvx2(p, cells, w, gain);
    else shadowRowSse(p, cells, w, gain);
}
