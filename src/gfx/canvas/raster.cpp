#include "gfx/canvas/raster.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace {

// min(1, |sum|) as a byte, rounded, without a branch: whether a pixel is
// fully covered changes from pixel to pixel along an edge.
uint8_t coverageByte(float sum) {
    const float a = _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(std::fabs(sum)), _mm_set_ss(1.0f)));
    return uint8_t(a * 255.0f + 0.5f);
}

}  // namespace

void CoverageRaster::reset(int x0, int y0, int w, int h) {
    // Rows of the previous fill that nobody read still hold cells and bits.
    for (int r = row_; r < h_; ++r) {
        uint64_t* words = touched_.data() + size_t(r) * words_;
        float* c = cells_.data() + size_t(r) * stride_;
        for (int i = 0; i < words_; ++i) {
            for (uint64_t bits = words[i]; bits; bits &= bits - 1) {
                const int lo = (i * 64 + std::countr_zero(bits)) << kBlockShift;
                std::fill(c + lo, c + std::min(lo + (1 << kBlockShift), stride_), 0.0f);
            }
            words[i] = 0;
        }
    }
    ox_ = x0;
    oy_ = y0;
    w_ = std::max(w, 0);
    h_ = std::max(h, 0);
    stride_ = w_ + 2;
    const int blocks = (stride_ + (1 << kBlockShift) - 1) >> kBlockShift;
    words_ = (blocks + 63) / 64;
    row_ = 0;
    const size_t need = size_t(stride_) * size_t(h_);
    if (cells_.size() < need) cells_.resize(need, 0.0f);
    const size_t bits = size_t(words_) * size_t(h_);
    if (touched_.size() < bits) touched_.resize(bits, 0);
}

inline void CoverageRaster::touch(int row, int lo, int hi) {
    uint64_t* words = touched_.data() + size_t(row) * words_;
    for (int b = lo >> kBlockShift, last = hi >> kBlockShift; b <= last; ++b) words[b >> 6] |= uint64_t(1) << (b & 63);
}

void CoverageRaster::line(double x0, double y0, double x1, double y1) {
    x0 -= ox_;
    x1 -= ox_;
    y0 -= oy_;
    y1 -= oy_;
    if (y0 == y1) return;  // a horizontal edge covers no area
    const double H = h_, W = w_;
    if ((y0 <= 0 && y1 <= 0) || (y0 >= H && y1 >= H)) return;

    // Only rows 0 .. H-1 are kept: cut the edge at their top and bottom.
    const double dxdy = (x1 - x0) / (y1 - y0);
    auto clampRow = [&](double& x, double& y) {
        double to = y < 0 ? 0 : y > H ? H : y;
        if (to != y) {
            x += (to - y) * dxdy;
            y = to;
        }
    };
    clampRow(x0, y0);
    clampRow(x1, y1);

    // Left of the region an edge still counts for every pixel to its right,
    // exactly as if it ran down the left border; right of the region it
    // counts for no pixel. So cut the edge where it crosses x = 0 and x = W,
    // pin the left parts to x = 0 and drop the right parts.
    if (x0 >= W && x1 >= W) return;
    if (x0 <= 0 && x1 <= 0) {
        lineInRegion(0, y0, 0, y1);
        return;
    }
    double ts[4] = {0, 0, 0, 0};
    int n = 1;
    const double dx = x1 - x0;
    if (dx != 0) {
        for (double bound : {0.0, W}) {
            double t = (bound - x0) / dx;
            if (t > 0 && t < 1) ts[n++] = t;
        }
        if (n == 3 && ts[1] > ts[2]) std::swap(ts[1], ts[2]);
    }
    ts[n++] = 1;
    const double dy = y1 - y0;
    auto xAt = [&](double t) { return t == 1 ? x1 : x0 + t * dx; };
    auto yAt = [&](double t) { return t == 1 ? y1 : y0 + t * dy; };
    for (int k = 0; k + 1 < n; ++k) {
        double ta = ts[k], tb = ts[k + 1];
        if (x0 + 0.5 * (ta + tb) * dx >= W) continue;
        double xa = std::clamp(xAt(ta), 0.0, W), xb = std::clamp(xAt(tb), 0.0, W);
        lineInRegion(xa, yAt(ta), xb, yAt(tb));
    }
}

// The part of an edge inside one row: it runs from xa to xb and is d high
// (signed by direction). Pixel k gets d times the share of its width that lies
// right of the edge, averaged over the part; cell k stores the change of that
// share from pixel k-1 to k, so the running sum rebuilds it.
[[gnu::always_inline]] inline void CoverageRaster::addSpan(float* c, int row, double xa, double xb, float d) {
    const double lo = std::min(xa, xb), hi = std::max(xa, xb);
    const int j = int(lo);
    int last;
    if (hi <= j + 1) {
        // Within one pixel (most edges): the share is 1 - (mean x - j).
        float right = float(0.5 * (lo + hi) - j);
        c[j] += d - d * right;
        c[j + 1] += d * right;
        last = j + 1;
    } else if (hi <= j + 2) {
        // Across one pixel border (diagonal edges): the general case below
        // worked out for three cells. A = phi(j + 1).
        const double a = 0.5 * (j + 1 - lo) * (j + 1 - lo) / (hi - lo), mid = 0.5 * (lo + hi) - j;
        c[j] += d * float(a);
        c[j + 1] += d * float(2 - mid - 2 * a);
        c[j + 2] += d * float(mid - 1 + a);
        last = j + 2;
    } else {
        // The edge's x is spread evenly over [lo, hi]. With
        // phi(t) = mean of max(0, t - x), pixel k's share is
        // phi(k+1) - phi(k), and cell k gets the second difference.
        const double inv = 1 / (hi - lo), mid = 0.5 * (lo + hi);
        auto phi = [&](double t) {
            if (t <= lo) return 0.0;
            if (t >= hi) return t - mid;
            double u = t - lo;
            return 0.5 * u * u * inv;
        };
        last = int(hi) + 1;
        double p0 = 0, p1 = 0;  // phi(j-1), phi(j): both 0 since j <= lo
        auto general = [&](int k) {
            const double p2 = phi(k + 1);
            c[k] += d * float(p2 - 2 * p1 + p0);
            p0 = p1;
            p1 = p2;
        };
        int k = j;
        for (; k < j + 2; ++k) general(k);
        // Cells whose three phi points all lie in [lo, hi] get phi's constant
        // second difference, inv: a shallow edge's long middle costs one add
        // a cell.
        if (const int innerEnd = int(hi) - 1; k <= innerEnd) {
            const float step = d * float(inv);
            for (; k <= innerEnd; ++k) c[k] += step;
            p0 = phi(k - 1);
            p1 = phi(k);
        }
        for (; k <= last; ++k) general(k);
    }
    touch(row, j, last);
}

// Both ends inside [0, W] × [0, H].
void CoverageRaster::lineInRegion(double x0, double y0, double x1, double y1) {
    if (y0 == y1) return;
    float dir = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1;
    }
    const int rowEnd = std::min(int(std::ceil(y1)), h_);
    if (x0 == x1) {
        // Vertical (the sides of every rectangle): the same two cells in
        // every row, split as addSpan would.
        const int j = int(x0);
        const float right = float(x0 - j);
        for (int r = int(y0); r < rowEnd; ++r) {
            const float d = dir * float(std::min(r + 1.0, y1) - std::max(double(r), y0));
            float* c = cells_.data() + size_t(r) * stride_;
            c[j] += d - d * right;
            c[j + 1] += d * right;
            touch(r, j, j + 1);
        }
        return;
    }
    const double dxdy = (x1 - x0) / (y1 - y0), W = w_;
    double xa = x0;
    const int rowBegin = int(y0);
    float* c = cells_.data() + size_t(rowBegin) * stride_;
    for (int r = rowBegin; r < rowEnd; ++r, c += stride_) {
        double ya = std::max(double(r), y0), yb = std::min(r + 1.0, y1);
        double xb = yb >= y1 ? x1 : std::clamp(x0 + (yb - y0) * dxdy, 0.0, W);
        addSpan(c, r, xa, xb, dir * float(yb - ya));
        xa = xb;
    }
}

bool CoverageRaster::next(CoverageRow& out) {
    if (mask_.size() < size_t(stride_)) mask_.resize(size_t(stride_));
    // Stretches are at least one untouched block apart, and each gives at
    // most two spans, so a row never has more spans than this.
    if (spans_.size() < size_t(w_) + 8) spans_.resize(size_t(w_) + 8);
    while (row_ < h_) {
        const int r = row_++;
        uint64_t* words = touched_.data() + size_t(r) * words_;
        float* c = cells_.data() + size_t(r) * stride_;
        uint8_t* mask = mask_.data();
        CoverageSpan* spans = spans_.data();
        int count = 0;
        float sum = 0;
        int end = 0;  // cells before `end` are read
        for (int i = 0; i < words_; ++i) {
            uint64_t bits = words[i];
            words[i] = 0;
            while (bits) {
                // A run of set bits is a stretch of touched blocks. A run
                // that reaches the word's end reads on from the next word's
                // first bit as a stretch of its own, with no gap between.
                const int first = std::countr_zero(bits);
                const int len = std::countr_one(bits >> first);
                bits = len + first >= 64 ? 0 : bits & (~uint64_t(0) << (first + len));
                const int lo = (i * 64 + first) << kBlockShift;
                const int hi = std::min((i * 64 + first + len) << kBlockShift, stride_);  // one past
                if (const int gapEnd = std::min(lo, w_); gapEnd > end) {
                    // Untouched cells between stretches keep the coverage so far.
                    if (const uint8_t cov = coverageByte(sum)) spans[count++] = {ox_ + end, gapEnd - end, cov};
                }
                const int to = std::min(hi, w_);
                for (int k = lo; k < to; ++k) {
                    sum += c[k];
                    c[k] = 0;
                    mask[k] = coverageByte(sum);
                }
                // Cells past the right border only ever held what the region
                // cannot show.
                if (hi > w_) std::fill(c + std::max(lo, w_), c + hi, 0.0f);
                // Pixels of no coverage at either end of the stretch are left out.
                int a = lo, b = to;
                while (a < b && mask[a] == 0) ++a;
                while (b > a && mask[b - 1] == 0) --b;
                if (a < b) spans[count++] = {ox_ + a, b - a, 0, mask + a};
                end = hi;
            }
        }
        // Past the last cell the coverage holds to the end of the row: zero for a
        // closed outline, full where a shape runs off the right of the region.
        if (end < w_) {
            if (const uint8_t cov = coverageByte(sum)) spans[count++] = {ox_ + end, w_ - end, cov};
        }
        if (count == 0) continue;
        out.Y = oy_ + r;
        out.Spans = {spans, size_t(count)};
        return true;
    }
    return false;
}

CoverageRaster& sharedRaster() {
    thread_local CoverageRaster raster;
    return raster;
}
