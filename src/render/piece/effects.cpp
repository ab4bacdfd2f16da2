#include "render/piece/effects.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/piece/effects_rows.h"

namespace {

// Scratch buffers kept between calls, one per use. They only grow, so once
// the largest piece has been drawn no render allocates or clears more than
// it uses.
enum Slot { zeroRowSlot, cellSlot, rowSumSlot, colSumSlot, peakSlot, lineSlot };

template <class T, Slot>
T* scratch(size_t n) {
    thread_local std::vector<T> v;
    if (v.size() < n) v.resize(n);
    return v.data();
}

// A half-resolution grid: cell (x div 2, y div 2) sums a 2×2 block of
// pixels, C float channels per cell.
template <int C>
struct Cells {
    int W, H;
    float* V;
    float* row(int y) { return V + size_t(y) * size_t(W) * C; }
};

// The 2×2 sums of the layer: all four premultiplied channels (C = 4) or the
// alpha alone (C = 1). A block's sum is a small integer, so adding it up in
// integers and converting once gives the same float as adding pixel by
// pixel. Pixels with zero alpha add nothing: in premultiplied colour their
// other bytes are zero too.
template <int C>
Cells<C> accumulate(const Image& img) {
    Cells<C> g{(img.W + 1) / 2, (img.H + 1) / 2, nullptr};
    g.V = scratch<float, cellSlot>(size_t(g.W) * size_t(g.H) * C);
    // Stands in for the missing second row of an odd height; never written.
    const uint8_t* zeros = scratch<uint8_t, zeroRowSlot>(size_t(img.W) * 4);
    const int pairs = img.W / 2;
    const __m128i z = _mm_setzero_si128();
    for (int cy = 0; cy < g.H; ++cy) {
        const uint8_t* r0 = img.at(0, 2 * cy);
        const uint8_t* r1 = 2 * cy + 1 < img.H ? img.at(0, 2 * cy + 1) : zeros;
        float* cell = g.row(cy);
        for (int i = 0; i < pairs; ++i, r0 += 8, r1 += 8, cell += C) {
            if constexpr (C == 1) {
                cell[0] = float(r0[3] + r0[7] + r1[3] + r1[7]);
            } else {
                // Both rows' two pixels widened to 16 bits and added, then
                // the right pixel folded onto the left.
                __m128i w = _mm_add_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)r0), z),
                                          _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)r1), z));
                w = _mm_add_epi16(w, _mm_srli_si128(w, 8));
                _mm_storeu_ps(cell, _mm_cvtepi32_ps(_mm_unpacklo_epi16(w, z)));
            }
        }
        if (img.W % 2) {
            for (int c = 0; c < C; ++c) cell[c] = float(r0[c + 4 - C] + r1[c + 4 - C]);
        }
    }
    return g;
}

// The box radius for a blur of `radius` pixels at half resolution.
template <int C>
int boxRadius(double radius, const Cells<C>& g) {
    double k = std::round(radius / 2);
    if (!(k >= 2)) return 1;
    // Past the grid's size every cell already averages the whole line.
    return int(std::min(k, double(std::max(g.W, g.H))));
}

// Each line of n cells becomes its box average of radius k, from running
// sums S (S0 = 0, S_{j+1} = S_j + v_j): v_j = (S_min(n, j+k+1) − S_max(0, j−k))
// ÷ (2k + 1). The divisor is always 2k + 1, so the ends fade.
//
// A running sum chains every cell to the one before it, so one line at a
// time waits on each addition in turn; four lines summed side by side keep
// the adder busy. Each line's sums are still added in the same order.
template <int C>
void blurRows(Cells<C>& g, int k) {
    constexpr int lanes = 4;
    const int n = g.W;
    const size_t lineLen = size_t(n + 1) * C;
    const float div = float(2 * k + 1);
    float* sums = scratch<float, rowSumSlot>(lineLen * lanes);
    for (int l = 0; l < lanes; ++l) std::fill(sums + l * lineLen, sums + l * lineLen + C, 0.0f);
    // Cells k to n − k − 2 have their whole box inside the line: one flat
    // span over their floats with fixed offsets.
    const int midFrom = std::min(k, n), midTo = std::max(midFrom, n - k - 1);
    auto average = [&](float* v, const float* sum) {
        auto edge = [&](int j) {
            const float* hi = sum + size_t(std::min(n, j + k + 1)) * C;
            const float* lo = sum + size_t(std::max(0, j - k)) * C;
            for (int c = 0; c < C; ++c) v[j * C + c] = (hi[c] - lo[c]) / div;
        };
        for (int j = 0; j < midFrom; ++j) edge(j);
        const size_t from = size_t(midFrom) * C;
        if (midTo > midFrom)
            averageSpan(v + from, sum + from + size_t(k + 1) * C, sum + from - size_t(k) * C,
                        size_t(midTo - midFrom) * C, div);
        for (int j = midTo; j < n; ++j) edge(j);
    };
    for (int y = 0; y < g.H; y += lanes) {
        const int rows = std::min(lanes, g.H - y);
        float* v[lanes];
        float* sum[lanes];
        for (int l = 0; l < lanes; ++l) {
            // Missing lines of the last group repeat the group's first; their
            // sums go to their own buffers and are never used.
            v[l] = g.row(y + (l < rows ? l : 0));
            sum[l] = sums + l * lineLen;
        }
        if constexpr (C == 4) {
            __m128 acc[lanes] = {};
            for (int i = 0; i < n; ++i)
                for (int l = 0; l < lanes; ++l) {
                    acc[l] = _mm_add_ps(acc[l], _mm_loadu_ps(v[l] + i * 4));
                    _mm_storeu_ps(sum[l] + size_t(i + 1) * 4, acc[l]);
                }
        } else {
            float acc[lanes] = {};
            for (int i = 0; i < n; ++i)
                for (int l = 0; l < lanes; ++l) sum[l][i + 1] = acc[l] += v[l][i];
        }
        for (int l = 0; l < rows; ++l) average(v[l], sum[l]);
    }
}

// The same down the columns, all columns at once row by row.
template <int C>
void blurCols(Cells<C>& g, int k) {
    const int n = g.H;
    const size_t len = size_t(g.W) * C;
    const float div = float(2 * k + 1);
    float* sum = scratch<float, colSumSlot>(size_t(n + 1) * len);
    std::fill(sum, sum + len, 0.0f);
    for (int y = 0; y < n; ++y) {
        const float* v = g.row(y);
        const float* prev = sum + size_t(y) * len;
        float* next = sum + size_t(y + 1) * len;
        addSpan(next, prev, v, len);
    }
    for (int j = 0; j < n; ++j) {
        const float* hi = sum + size_t(std::min(n, j + k + 1)) * len;
        const float* lo = sum + size_t(std::max(0, j - k)) * len;
        float* v = g.row(j);
        averageSpan(v, hi, lo, len, div);
    }
}

}  // namespace

void glowUnder(Image& target, const Image& layer, double radius, double strength) {
    if (target.W == 0 || target.H == 0 || layer.W != target.W || layer.H != target.H) return;
    Cells<4> g = accumulate<4>(layer);
    const int k = boxRadius(radius, g);
    for (int pass = 0; pass < 2; ++pass) {
        blurRows(g, k);
        blurCols(g, k);
    }

    const float gain = 0.25f * float(strength);
    // The strongest alpha of each cell row: a pixel row whose two cell rows
    // stay under the threshold has nothing to draw.
    float* rowPeak = scratch<float, peakSlot>(size_t(g.H));
    for (int y = 0; y < g.H; ++y) {
        // Four cells' worth of maxima side by side; the alpha lane of their
        // maximum is the row's. A maximum does not depend on the order.
        const float* r = g.row(y);
        __m128 m[4] = {};
        int i = 0;
        for (; i + 4 <= g.W; i += 4)
            for (int l = 0; l < 4; ++l) m[l] = _mm_max_ps(m[l], _mm_loadu_ps(r + (i + l) * 4));
        for (; i < g.W; ++i) m[0] = _mm_max_ps(m[0], _mm_loadu_ps(r + i * 4));
        const __m128 all = _mm_max_ps(_mm_max_ps(m[0], m[1]), _mm_max_ps(m[2], m[3]));
        rowPeak[y] = _mm_cvtss_f32(_mm_shuffle_ps(all, all, _MM_SHUFFLE(3, 3, 3, 3))) * gain;
    }
    const size_t lineLen = size_t(g.W) * 4;
    float* line = scratch<float, lineSlot>(lineLen);
    for (int y = 0; y < target.H; ++y) {
        const Tap ty = tapAt(y, g.H);
        if (std::max(rowPeak[ty.i0], rowPeak[ty.i1]) < 0.5f) continue;
        // Between the two cell rows first, gain included; then each pixel
        // only blends two neighbouring cells of this line.
        const float* r0 = g.row(ty.i0);
        const float* r1 = g.row(ty.i1);
        lerpSpan(line, r0, r1, ty.t, gain, lineLen);
        glowRow(target.at(0, y), line, target.W);
    }
}

void shadowUnder(Image& target, const Image& layer, double radius, double offset, double strength) {
    if (target.W == 0 || target.H == 0 || layer.W != target.W || layer.H != target.H) return;
    Cells<1> g = accumulate<1>(layer);
    const int k = boxRadius(radius, g);
    blurRows(g, k);
    blurCols(g, k);

    const double shift = std::round(offset);
    if (!(std::fabs(shift) < target.H)) return;
    const int off = int(shift);
    const float gain = 0.8f * float(strength);
    for (int y = std::max(0, off); y < target.H; ++y) {
        const int cy = (y - off) / 2;
        if (cy >= g.H) break;
        shadowRow(target.at(0, y), g.row(cy), target.W, gain);
    }
}

void scanlines(Canvas& c, double factor) {
    Image& img = *c.Img;
    const int step = int(std::max(2.0, std::round(3 * c.S / 1.25)));
    const float f = float(factor);
    const size_t rowBytes = size_t(img.W) * 4;
    for (int y = 0; y < img.H; y += step) {
        uint8_t* p = img.at(0, y);
        for (size_t i = 0; i < rowBytes; ++i) p[i] = uint8_t(float(p[i]) * f);
    }
}
