#include "render/effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Scratch buffers kept between calls, one per use. They only grow, so once
// the largest piece has been drawn no render allocates or clears more than
// it uses.
enum Slot { cellSlot, rowSumSlot, colSumSlot, peakSlot, tapSlot, lineSlot };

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
// alpha alone (C = 1). Pixels are taken in pairs, each pair one cell of one
// row; the integer pair sum is exact, so the float sums are as if added one
// by one.
template <int C>
Cells<C> accumulate(const Image& img) {
    Cells<C> g{(img.W + 1) / 2, (img.H + 1) / 2, nullptr};
    const size_t n = size_t(g.W) * size_t(g.H) * C;
    g.V = scratch<float, cellSlot>(n);
    std::fill(g.V, g.V + n, 0.0f);
    const int pairs = img.W / 2;
    for (int y = 0; y < img.H; ++y) {
        const uint8_t* p = img.at(0, y);
        float* cell = g.row(y / 2);
        for (int i = 0; i < pairs; ++i, p += 8, cell += C) {
            if ((p[3] | p[7]) == 0) continue;
            if constexpr (C == 1) {
                cell[0] += float(p[3] + p[7]);
            } else {
                for (int c = 0; c < 4; ++c) cell[c] += float(p[c] + p[c + 4]);
            }
        }
        if (img.W % 2) {
            if constexpr (C == 1) cell[0] += p[3];
            else
                for (int c = 0; c < 4; ++c) cell[c] += p[c];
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
template <int C>
void blurRows(Cells<C>& g, int k) {
    const int n = g.W;
    const float div = float(2 * k + 1);
    float* sum = scratch<float, rowSumSlot>(size_t(n + 1) * C);
    std::fill(sum, sum + C, 0.0f);
    // Cells k to n − k − 2 have their whole box inside the line: one flat
    // loop over their floats with fixed offsets, which vectorizes.
    const int midFrom = std::min(k, n), midTo = std::max(midFrom, n - k - 1);
    auto edge = [&](float* v, int j) {
        const float* hi = sum + size_t(std::min(n, j + k + 1)) * C;
        const float* lo = sum + size_t(std::max(0, j - k)) * C;
        for (int c = 0; c < C; ++c) v[j * C + c] = (hi[c] - lo[c]) / div;
    };
    for (int y = 0; y < g.H; ++y) {
        float* v = g.row(y);
        // The running sums stay in registers; storing and reloading them
        // would chain every cell to the previous one through memory.
        float acc[C] = {};
        for (int i = 0; i < n; ++i)
#pragma GCC unroll 4
            for (int c = 0; c < C; ++c) sum[size_t(i + 1) * C + c] = acc[c] += v[i * C + c];
        for (int j = 0; j < midFrom; ++j) edge(v, j);
        const size_t ahead = size_t(k + 1) * C, behind = size_t(k) * C;
        for (size_t i = size_t(midFrom) * C; i < size_t(midTo) * C; ++i)
            v[i] = (sum[i + ahead] - sum[i - behind]) / div;
        for (int j = midTo; j < n; ++j) edge(v, j);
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
        for (size_t i = 0; i < len; ++i) next[i] = prev[i] + v[i];
    }
    for (int j = 0; j < n; ++j) {
        const float* hi = sum + size_t(std::min(n, j + k + 1)) * len;
        const float* lo = sum + size_t(std::max(0, j - k)) * len;
        float* v = g.row(j);
        for (size_t i = 0; i < len; ++i) v[i] = (hi[i] - lo[i]) / div;
    }
}

// The cells that pixel y samples, and the weight of the second:
// fy = max(0, (y − 0.5)·0.5), i0 = trunc(fy), i1 = min(i0 + 1, last),
// t = fy − i0.
struct Tap {
    int i0, i1;
    float t;
};

Tap tap(int y, int cells) {
    const float f = std::max(0.0f, (float(y) - 0.5f) * 0.5f);
    const int i0 = int(f);
    return {i0, std::min(i0 + 1, cells - 1), f - float(i0)};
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
        const float* r = g.row(y);
        float m = 0;
        for (int i = 0; i < g.W; ++i) m = std::max(m, r[i * 4 + 3]);
        rowPeak[y] = m * gain;
    }
    Tap* cols = scratch<Tap, tapSlot>(size_t(target.W));
    for (int x = 0; x < target.W; ++x) cols[x] = tap(x, g.W);
    const size_t lineLen = size_t(g.W) * 4;
    float* line = scratch<float, lineSlot>(lineLen);
    for (int y = 0; y < target.H; ++y) {
        const Tap ty = tap(y, g.H);
        if (std::max(rowPeak[ty.i0], rowPeak[ty.i1]) < 0.5f) continue;
        // Between the two cell rows first, gain included; then each pixel
        // only blends two neighbouring cells of this line.
        const float* r0 = g.row(ty.i0);
        const float* r1 = g.row(ty.i1);
        for (size_t i = 0; i < lineLen; ++i) line[i] = (r0[i] + (r1[i] - r0[i]) * ty.t) * gain;
        uint8_t* p = target.at(0, y);
        for (int x = 0; x < target.W; ++x, p += 4) {
            const Tap tx = cols[x];
            const float* a = line + size_t(tx.i0) * 4;
            const float* b = line + size_t(tx.i1) * 4;
            const float alpha = a[3] + (b[3] - a[3]) * tx.t;
            if (alpha < 0.5f) continue;
            // All four channels in one straight-line form that the compiler
            // can run as a vector. The alpha byte, a + target·(1 − a/255),
            // can pass 255 only by rounding, which the cap leaves unseen.
            float add[4] = {a[0] + (b[0] - a[0]) * tx.t, a[1] + (b[1] - a[1]) * tx.t,
                            a[2] + (b[2] - a[2]) * tx.t, std::min(alpha, 255.0f)};
            const float keep = 1.0f - add[3] / 255.0f;
            for (int c = 0; c < 4; ++c) p[c] = uint8_t(std::min(255.0f, float(p[c]) * keep + add[c]));
        }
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
        const float* cells = g.row(cy);
        uint8_t* p = target.at(0, y);
        for (int x = 0; x < target.W; ++x, p += 4) {
            float t = cells[x >> 1] * gain;
            if (t < 1.0f) continue;
            t = std::min(t, 235.0f);
            const float keep = 1.0f - t / 255.0f;
            const float add[4] = {0, 0, 0, t};
            for (int c = 0; c < 4; ++c) p[c] = uint8_t(float(p[c]) * keep + add[c]);
        }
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
