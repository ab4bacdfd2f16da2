// Filling polygons: bounding box and size cap, one coverage pass, blending.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "gfx/canvas.h"

namespace {

// Larger fills are dropped rather than rasterized.
constexpr double maxFillPixels = 16777216.0;  // 2^24

// blendPx over n pixels that share the effective alpha a (coverage × colour
// alpha ÷ 255). Same arithmetic, so the result is identical pixel for pixel.
inline void blendRun(uint8_t* p, int n, Color c, unsigned a) {
    if (a == 0) return;
    if (a == 255) {
        const uint8_t opaque[4] = {c.R, c.G, c.B, 255};
        uint32_t v;
        std::memcpy(&v, opaque, 4);
        for (int i = 0; i < n; ++i) std::memcpy(p + 4 * i, &v, 4);
        return;
    }
    const unsigned ia = 255 - a;
    const unsigned r = a * c.R + 127, g = a * c.G + 127, b = a * c.B + 127, al = a * 255 + 127;
    for (int i = 0; i < n; ++i, p += 4) {
        p[0] = uint8_t((r + p[0] * ia) / 255);
        p[1] = uint8_t((g + p[1] * ia) / 255);
        p[2] = uint8_t((b + p[2] * ia) / 255);
        p[3] = uint8_t((al + p[3] * ia) / 255);
    }
}

}  // namespace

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

void fillPx(Canvas& c, const Polys& polys, Color col) {
    if (col.A == 0) return;
    Image& img = *c.Img;
    CoverageRaster* r = canvas_detail::rasterize(img, polys);
    if (!r) return;
    CoverageRow row;
    while (r->next(row)) {
        uint8_t* line = img.at(0, row.Y);
        for (const CoverageSpan& s : row.Spans) blendRun(line + 4 * size_t(s.X), s.N, col, unsigned(s.Cov) * col.A / 255);
    }
}
