#include "render/piece/effects.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "render/piece/effects_rows.h"

namespace {

// Scratch buffers kept between calls, one per use. They only grow, so once
// the largest piece has been drawn no render allocates or clears more than
// it uses.
enum Slot {
    zeroRowSlot,
    cellSlot,
    extentSlot,
    alphaCellSlot,
    alphaExtentSlot,
    spreadSlot,
    rowSumSlot,
    colSumSlot,
    peakSlot,
    lineSlot
};

template <class T, Slot>
T* scratch(size_t n) {
    thread_local std::vector<T> v;
    if (v.size() < n) v.resize(n);
    return v.data();
}

// The cells [from, to) of a line outside which every cell is zero; empty
// when from ≥ to.
struct Extent {
    int from = 0, to = 0;
    bool empty() const { return from >= to; }
    Extent widened(int k, int n) const { return empty() ? *this : Extent{std::max(0, from - k), std::min(n, to + k)}; }
    Extent joined(Extent o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(from, o.from), std::max(to, o.to)};
    }
};

// A half-resolution grid: cell (x div 2, y div 2) sums a 2×2 block of
// pixels, C float channels per cell, with each row's extent.
//
// Content leaves most of a piece empty, and the blurs skip what is zero.
// That changes no float: a running sum over zeros stays exactly 0 and then
// exactly constant past the last non-zero cell, so a line's box averages
// worked out from any span that holds its non-zero cells widened by the
// box radius equal those of the whole line, and every cell outside it
// averages exactly 0. The same holds down each column.
template <int C>
struct Cells {
    int W, H;
    float* V;
    Extent* Ext;
    float* row(int y) { return V + size_t(y) * size_t(W) * C; }
    // The rows that hold anything, and the columns.
    Extent rows() const {
        int first = 0, last = H - 1;
        while (first < H && Ext[first].empty()) ++first;
        while (last >= first && Ext[last].empty()) --last;
        return {first, last + 1};
    }
    Extent columns() const {
        Extent all;
        for (int y = 0; y < H; ++y) all = all.joined(Ext[y]);
        return all;
    }
};

// The pixels [from, to) of a row of w outside which every byte is zero,
// found from both ends sixteen pixels at a time, then four, then one.
Extent pixelExtent(const uint8_t* row, int w) {
    auto load = [&](int x) { return _mm_loadu_si128((const __m128i*)(row + size_t(x) * 4)); };
    auto zero = [](__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xffff; };
    auto clear16 = [&](int x) {
        return zero(_mm_or_si128(_mm_or_si128(load(x), load(x + 4)), _mm_or_si128(load(x + 8), load(x + 12))));
    };
    auto clear1 = [&](int x) {
        uint32_t v;
        std::memcpy(&v, row + size_t(x) * 4, 4);
        return v == 0;
    };
    int from = 0;
    while (from + 16 <= w && clear16(from)) from += 16;
    while (from + 4 <= w && zero(load(from))) from += 4;
    while (from < w && clear1(from)) ++from;
    if (from == w) return {};
    int to = w;
    while (to - 16 >= from && clear16(to - 16)) to -= 16;
    while (to - 4 >= from && zero(load(to - 4))) to -= 4;
    while (clear1(to - 1)) --to;
    return {from, to};
}

// The 2×2 sums of the layer: all four premultiplied channels (C = 4) or the
// alpha alone (C = 1). A block's sum is a small integer, so adding it up in
// integers and converting once gives the same float as adding pixel by
// pixel. Pixels with zero alpha add nothing: in premultiplied colour their
// other bytes are zero too.
template <int C>
Cells<C> accumulate(const Image& img) {
    Cells<C> g{(img.W + 1) / 2, (img.H + 1) / 2, nullptr, nullptr};
    g.V = scratch<float, cellSlot>(size_t(g.W) * size_t(g.H) * C);
    g.Ext = scratch<Extent, extentSlot>(size_t(g.H));
    // Stands in for the missing second row of an odd height; never written.
    const uint8_t* zeros = scratch<uint8_t, zeroRowSlot>(size_t(img.W) * 4);
    const int pairs = img.W / 2;
    const __m128i z = _mm_setzero_si128();
    for (int cy = 0; cy < g.H; ++cy) {
        const uint8_t* r0 = img.at(0, 2 * cy);
        const uint8_t* r1 = 2 * cy + 1 < img.H ? img.at(0, 2 * cy + 1) : zeros;
        const Extent px = pixelExtent(r0, img.W).joined(pixelExtent(r1, img.W));
        const Extent e = px.empty() ? Extent{} : Extent{px.from / 2, (px.to + 1) / 2};
        g.Ext[cy] = e;
        // Outside the extent every sum is zero: only the cells inside it add
        // anything up, up to `pairs`, and then the lone last pixel of an odd
        // width.
        float* cell = g.row(cy);
        std::fill(cell, cell + size_t(e.from) * C, 0.0f);
        std::fill(cell + size_t(e.to) * C, cell + size_t(g.W) * C, 0.0f);
        const int end = std::min(e.to, pairs);
        int i = e.from;
        r0 += size_t(i) * 8;
        r1 += size_t(i) * 8;
        cell += size_t(i) * C;
        if constexpr (C == 1) {
            // Four cells from eight pixels of both rows: each pixel's alpha
            // with the one under it, then neighbouring pixels added.
            auto alphas = [&](int at) {
                return _mm_castsi128_ps(_mm_add_epi32(_mm_srli_epi32(_mm_loadu_si128((const __m128i*)(r0 + at)), 24),
                                                      _mm_srli_epi32(_mm_loadu_si128((const __m128i*)(r1 + at)), 24)));
            };
            for (; i + 4 <= end; i += 4, r0 += 32, r1 += 32, cell += 4) {
                const __m128 a = alphas(0), b = alphas(16);
                const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
                const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
                _mm_storeu_ps(cell, _mm_cvtepi32_ps(_mm_add_epi32(even, odd)));
            }
        }
        for (; i < end; ++i, r0 += 8, r1 += 8, cell += C) {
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
        if (i < e.to) {
            for (int c = 0; c < C; ++c) cell[c] = float(r0[c + 4 - C] + r1[c + 4 - C]);
        }
    }
    return g;
}

// The alpha lane of a four-channel grid as a grid of its own: the sums
// accumulate<1> makes of the same layer, so the same floats, without a
// second pass over the layer's pixels. Outside each row's extent they are
// zero.
Cells<1> alphaOf(const Cells<4>& g) {
    Cells<1> a{g.W, g.H, scratch<float, alphaCellSlot>(size_t(g.W) * size_t(g.H)),
               scratch<Extent, alphaExtentSlot>(size_t(g.H))};
    std::copy(g.Ext, g.Ext + g.H, a.Ext);
    for (int y = 0; y < g.H; ++y) {
        const float* from = g.V + size_t(y) * size_t(g.W) * 4;
        float* to = a.row(y);
        const Extent e = g.Ext[y];
        std::fill(to, to + e.from, 0.0f);
        for (int x = e.from; x < e.to; ++x) to[x] = from[size_t(x) * 4 + 3];
        std::fill(to + e.to, to + g.W, 0.0f);
    }
    return a;
}

// The box radius in cells for a blur of `radius` pixels at half
// resolution, before the grid's size caps it: at least 1.
double boxCells(double radius) {
    const double k = std::round(radius / 2);
    return k >= 2 ? k : 1;
}

template <int C>
int boxRadius(double radius, const Cells<C>& g) {
    const double k = boxCells(radius);
    if (k < 2) return 1;
    // Past the grid's size every cell already averages the whole line.
    return int(std::min(k, double(std::max(g.W, g.H))));
}

// Each line of n cells becomes its box average of radius k, from running
// sums S (S0 = 0, S_{j+1} = S_j + v_j): v_j = (S_min(n, j+k+1) − S_max(0, j−k))
// ÷ (2k + 1). The divisor is always 2k + 1, so the ends fade. Only the span
// of the line's extent widened by k is worked through (see Cells).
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
    // The span's cells `len` long from v; those k to len − k − 2 have their
    // whole box inside it: one flat span over their floats with fixed offsets.
    auto average = [&](float* v, const float* sum, int len) {
        const int midFrom = std::min(k, len), midTo = std::max(midFrom, len - k - 1);
        auto edge = [&](int j) {
            const float* hi = sum + size_t(std::min(len, j + k + 1)) * C;
            const float* lo = sum + size_t(std::max(0, j - k)) * C;
            for (int c = 0; c < C; ++c) v[j * C + c] = (hi[c] - lo[c]) / div;
        };
        for (int j = 0; j < midFrom; ++j) edge(j);
        const size_t from = size_t(midFrom) * C;
        if (midTo > midFrom)
            averageSpan(v + from, sum + from + size_t(k + 1) * C, sum + from - size_t(k) * C,
                        size_t(midTo - midFrom) * C, div);
        for (int j = midTo; j < len; ++j) edge(j);
    };
    for (int y = 0; y < g.H; y += lanes) {
        const int rows = std::min(lanes, g.H - y);
        // One span for the group: each line's extent widened, joined.
        Extent span;
        for (int l = 0; l < rows; ++l) {
            g.Ext[y + l] = g.Ext[y + l].widened(k, n);
            span = span.joined(g.Ext[y + l]);
        }
        if (span.empty()) continue;
        const int len = span.to - span.from;
        float* v[lanes];
        float* sum[lanes];
        for (int l = 0; l < lanes; ++l) {
            // Missing lines of the last group repeat the group's first; their
            // sums go to their own buffers and are never used.
            v[l] = g.row(y + (l < rows ? l : 0)) + size_t(span.from) * C;
            sum[l] = sums + l * lineLen;
        }
        if constexpr (C == 4) {
            __m128 acc[lanes] = {};
            for (int i = 0; i < len; ++i)
                for (int l = 0; l < lanes; ++l) {
                    acc[l] = _mm_add_ps(acc[l], _mm_loadu_ps(v[l] + i * 4));
                    _mm_storeu_ps(sum[l] + size_t(i + 1) * 4, acc[l]);
                }
        } else {
            float acc[lanes] = {};
            for (int i = 0; i < len; ++i)
                for (int l = 0; l < lanes; ++l) sum[l][i + 1] = acc[l] += v[l][i];
        }
        for (int l = 0; l < rows; ++l)
            if (!g.Ext[y + l].empty()) average(v[l], sum[l], len);
    }
}

// The same down the columns, all columns at once row by row, over the rows
// and columns that hold anything. A cell then holds something only when
// one within k rows of it did before, which gives each row's new extent.
template <int C>
void blurCols(Cells<C>& g, int k) {
    const Extent rows = g.rows().widened(k, g.H), cols = g.columns();
    if (rows.empty()) return;
    const int n = rows.to - rows.from;
    const size_t len = size_t(g.W) * C, at = size_t(cols.from) * C, width = size_t(cols.to - cols.from) * C;
    const float div = float(2 * k + 1);
    float* sum = scratch<float, colSumSlot>(size_t(n + 1) * len);
    std::fill(sum + at, sum + at + width, 0.0f);
    for (int y = 0; y < n; ++y) {
        const float* v = g.row(rows.from + y) + at;
        const float* prev = sum + size_t(y) * len + at;
        float* next = sum + size_t(y + 1) * len + at;
        addSpan(next, prev, v, width);
    }
    for (int j = 0; j < n; ++j) {
        const float* hi = sum + size_t(std::min(n, j + k + 1)) * len + at;
        const float* lo = sum + size_t(std::max(0, j - k)) * len + at;
        float* v = g.row(rows.from + j) + at;
        averageSpan(v, hi, lo, width, div);
    }
    Extent* before = scratch<Extent, spreadSlot>(size_t(g.H));
    std::copy(g.Ext, g.Ext + g.H, before);
    for (int y = rows.from; y < rows.to; ++y) {
        Extent e;
        for (int from = std::max(0, y - k), to = std::min(g.H, y + k + 1), i = from; i < to; ++i)
            e = e.joined(before[i]);
        g.Ext[y] = e;
    }
}

// The glow of a layer, blurred from its cells (accumulate<4>) in place and
// then laid on the target one row at a time.
struct GlowRows {
    Cells<4> g;
    float gain;
    const float* rowPeak;  // per cell row: its strongest alpha, gain included
    float* line;

    GlowRows(Cells<4> cells, double radius, double strength) : g(cells), gain(0.25f * float(strength)) {
        const int k = boxRadius(radius, g);
        for (int pass = 0; pass < 2; ++pass) {
            blurRows(g, k);
            blurCols(g, k);
        }
        // A pixel row whose two cell rows stay under the threshold has
        // nothing to draw.
        float* peak = scratch<float, peakSlot>(size_t(g.H));
        for (int y = 0; y < g.H; ++y) {
            // Four cells' worth of maxima side by side; the alpha lane of
            // their maximum is the row's. A maximum does not depend on the
            // order.
            const Extent e = g.Ext[y];
            const float* r = g.row(y);
            __m128 m[4] = {};
            int i = e.from;
            for (; i + 4 <= e.to; i += 4)
                for (int l = 0; l < 4; ++l) m[l] = _mm_max_ps(m[l], _mm_loadu_ps(r + (i + l) * 4));
            for (; i < e.to; ++i) m[0] = _mm_max_ps(m[0], _mm_loadu_ps(r + i * 4));
            const __m128 all = _mm_max_ps(_mm_max_ps(m[0], m[1]), _mm_max_ps(m[2], m[3]));
            peak[y] = _mm_cvtss_f32(_mm_shuffle_ps(all, all, _MM_SHUFFLE(3, 3, 3, 3))) * gain;
        }
        rowPeak = peak;
        line = scratch<float, lineSlot>(size_t(g.W) * 4);
    }

    void lay(Image& target, int y) const {
        const Tap ty = tapAt(y, g.H);
        if (std::max(rowPeak[ty.i0], rowPeak[ty.i1]) < 0.5f) return;
        // Only the pixels that sample a cell of the two rows' extents can be
        // lit: from pixel 2m on, m being the cell before the first of them,
        // to just past the last one's. Pixel 2m itself samples zeros on
        // either reading, so glowRow may take it as a row's first pixel;
        // a span that stops short of the row's end has an odd width, so
        // glowRow ends it on whole pairs, exactly as inside the full row.
        const Extent e = g.Ext[ty.i0].joined(g.Ext[ty.i1]);
        const int m = std::max(0, e.from - 1), cells = std::min(g.W, e.to + 1);
        const int x0 = 2 * m, w = std::min(target.W - x0, 2 * (e.to + 1 - m) - 1);
        // Between the two cell rows first, gain included; then each pixel
        // only blends two neighbouring cells of this line.
        const float* r0 = g.V + size_t(ty.i0) * size_t(g.W) * 4;
        const float* r1 = g.V + size_t(ty.i1) * size_t(g.W) * 4;
        lerpSpan(line + size_t(m) * 4, r0 + size_t(m) * 4, r1 + size_t(m) * 4, ty.t, gain, size_t(cells - m) * 4);
        glowRow(target.at(x0, y), line + size_t(m) * 4, w);
    }
};

// The shadow of a layer, blurred from its alpha cells in place and then
// laid on the target one row at a time, `off` rows lower.
struct ShadowRows {
    Cells<1> g;
    float gain;
    int off = 0;
    bool shows = true;  // false when the offset moves it off the target

    ShadowRows(Cells<1> cells, double radius, double offset, double strength, int targetH)
        : g(cells), gain(0.8f * float(strength)) {
        const int k = boxRadius(radius, g);
        blurRows(g, k);
        blurCols(g, k);
        const double shift = std::round(offset);
        shows = std::fabs(shift) < targetH;
        if (shows) off = int(shift);
    }

    void lay(Image& target, int y) const {
        if (!shows || y < off) return;
        const int cy = (y - off) / 2;
        if (cy >= g.H) return;
        // Both pixels of a cell take its darkening, so the extent's pixels
        // start on a cell's first; past them every cell is zero.
        const Extent e = g.Ext[cy];
        if (e.empty()) return;
        const int x0 = 2 * e.from;
        shadowRow(target.at(x0, y), g.V + size_t(cy) * size_t(g.W) + e.from, std::min(target.W, 2 * e.to) - x0, gain);
    }
};

bool fits(const Image& target, const Image& layer) {
    return target.W > 0 && target.H > 0 && layer.W == target.W && layer.H == target.H;
}

}  // namespace

void glowUnder(Image& target, const Image& layer, double radius, double strength) {
    if (!fits(target, layer)) return;
    const GlowRows glow(accumulate<4>(layer), radius, strength);
    for (int y = 0; y < target.H; ++y) glow.lay(target, y);
}

void shadowUnder(Image& target, const Image& layer, double radius, double offset, double strength) {
    if (!fits(target, layer)) return;
    const ShadowRows shadow(accumulate<1>(layer), radius, offset, strength, target.H);
    for (int y = 0; y < target.H; ++y) shadow.lay(target, y);
}

void composeOverEffects(Image& target, Image& layer, double shadowRadius, double shadowStrength, double glowRadius,
                        double glowStrength, const Image* base) {
    if (!fits(target, layer)) {
        if (base) target.Pix = base->Pix;
        overPremulTake(target, layer.Pix);
        return;
    }
    // One pass over the layer's pixels makes the cells of both: the
    // shadow's alpha cells are the glow's alpha lane.
    std::optional<Cells<4>> cells;
    if (glowStrength > 0) cells = accumulate<4>(layer);
    std::optional<ShadowRows> shadow;
    if (shadowStrength > 0)
        shadow.emplace(cells ? alphaOf(*cells) : accumulate<1>(layer), shadowRadius, 0, shadowStrength, target.H);
    std::optional<GlowRows> glow;
    if (cells) glow.emplace(*cells, glowRadius, glowStrength);
    // Each row takes its shadow, its glow and its content while it is still
    // in the nearest cache, instead of one pass over the whole image each.
    const size_t rowBytes = size_t(target.W) * 4;
    for (int y = 0; y < target.H; ++y) {
        if (base) std::memcpy(target.at(0, y), base->Pix.data() + size_t(y) * rowBytes, rowBytes);
        if (shadow) shadow->lay(target, y);
        if (glow) glow->lay(target, y);
        overPremulTake(target.at(0, y), layer.Pix.data() + size_t(y) * rowBytes, size_t(target.W));
    }
}

int effectsReach(double shadowRadius, double glowRadius) {
    // Uncapped box radii: a cap only shortens the reach.
    const auto cells = [](double radius) { return int(boxCells(radius)); };
    // The glow blurs twice and each pixel blends two neighbouring cells;
    // the shadow blurs once and takes its one cell. A cell is two pixels,
    // and a pixel may sit at either end of its cell.
    const int glow = 2 * (2 * cells(glowRadius) + 1) + 2;
    const int shadow = 2 * (cells(shadowRadius) + 1) + 2;
    return std::max(glow, shadow);
}

PixelBox composeOverEffectsIn(Image& target, const Image& layer, PixelBox changed, double shadowRadius,
                              double shadowStrength, double glowRadius, double glowStrength, const Image& base) {
    if (!fits(target, layer) || !fits(target, base)) return {};
    const int reach = effectsReach(shadowRadius, glowRadius);
    const auto clampX = [&](int x) { return std::clamp(x, 0, target.W); };
    const auto clampY = [&](int y) { return std::clamp(y, 0, target.H); };
    // What may change, and the layer that decides it: as far again around
    // it, on whole cells so that the window's cells are the image's.
    const PixelBox out{clampX(changed.x0 - reach), clampY(changed.y0 - reach), clampX(changed.x1 + reach),
                       clampY(changed.y1 + reach)};
    if (out.x0 >= out.x1 || out.y0 >= out.y1) return {};
    const PixelBox in{clampX(out.x0 - reach) & ~1, clampY(out.y0 - reach) & ~1, clampX((out.x1 + reach + 1) & ~1),
                      clampY((out.y1 + reach + 1) & ~1)};
    // The window of the panel is composed on in place.
    thread_local Image window, windowLayer;
    const auto cut = [&](Image& to, const Image& from) {
        to.W = in.x1 - in.x0;
        to.H = in.y1 - in.y0;
        to.Pix.resize(size_t(to.W) * size_t(to.H) * 4);
        const size_t rowBytes = size_t(to.W) * 4;
        for (int y = 0; y < to.H; ++y) std::memcpy(to.at(0, y), from.at(in.x0, in.y0 + y), rowBytes);
    };
    cut(window, base);
    cut(windowLayer, layer);
    composeOverEffects(window, windowLayer, shadowRadius, shadowStrength, glowRadius, glowStrength);
    const size_t rowBytes = size_t(out.x1 - out.x0) * 4;
    for (int y = out.y0; y < out.y1; ++y)
        std::memcpy(target.at(out.x0, y), window.at(out.x0 - in.x0, y - in.y0), rowBytes);
    return out;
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
