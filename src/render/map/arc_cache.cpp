#include "render/map/arc_cache.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/canvas/raster.h"

namespace {

// Sets of four slots; a curve's key picks its set, and a new curve takes the
// set's least recently used slot. A slot keeps its buffers when another
// curve takes it, so after warm-up a new curve costs its rasterization and
// no allocation.
constexpr size_t kWays = 4, kSets = 64, kSlots = kWays * kSets;

// Pixels X .. X+N-1 of row Y take the coverage bytes at Off.
struct CoverageRun {
    int Y, X, N;
    uint32_t Off;
};

struct Curve {
    uint64_t key = 0;
    uint64_t lastUse = 0;  // 0: never used
    std::vector<P> pts;
    double width = 0, scale = 0;
    int W = 0, H = 0;
    std::vector<CoverageRun> runs;
    std::vector<uint8_t> cov;

    bool is(std::span<const P> p, double wide, const Canvas& c) const {
        if (width != wide || scale != c.S || W != c.Img->W || H != c.Img->H || pts.size() != p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (pts[i].X != p[i].X || pts[i].Y != p[i].Y) return false;
        return true;
    }
};

// A hash of everything that decides the curve's pixels, a 64-bit word at a
// time.
uint64_t keyOf(std::span<const P> pts, double width, const Canvas& c) {
    uint64_t k = 14695981039346656037ull;
    auto mix = [&](double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        k = (k ^ bits) * 1099511628211ull;
        k ^= k >> 29;
    };
    for (const P& p : pts) {
        mix(p.X);
        mix(p.Y);
    }
    mix(width);
    mix(c.S);
    mix(double(c.Img->W));
    mix(double(c.Img->H));
    return k;
}

std::vector<Curve>& slots() {
    thread_local std::vector<Curve> s(kSlots);
    return s;
}

// Rasterizes the curve's outline as Canvas::Poly would and keeps the
// coverage of every row.
void record(Curve& e, uint64_t key, const Canvas& c, std::span<const P> pts, double width, CurveOutline outline) {
    e.key = key;
    e.pts.assign(pts.begin(), pts.end());
    e.width = width;
    e.scale = c.S;
    e.W = c.Img->W;
    e.H = c.Img->H;
    e.runs.clear();
    e.cov.clear();
    thread_local std::vector<P> shape;
    shape.clear();
    outline(shape, pts, width);
    Polys& ps = canvas_detail::shapeScratch();
    ps.clear();
    orient(scalePts(c, ps, shape), true);
    CoverageRaster* r = canvas_detail::rasterize(*c.Img, ps);
    if (!r) return;
    CoverageRow row;
    while (r->next(row)) {
        for (const CoverageSpan& s : row.Spans) {
            e.runs.push_back({row.Y, s.X, s.N, uint32_t(e.cov.size())});
            if (s.Mask) e.cov.insert(e.cov.end(), s.Mask, s.Mask + s.N);
            else e.cov.insert(e.cov.end(), size_t(s.N), s.Cov);
        }
    }
}

}  // namespace

void fillCachedCurve(Canvas& c, std::span<const P> pts, double width, Color col, CurveOutline outline) {
    if (col.A == 0) return;
    const uint64_t key = keyOf(pts, width, c);
    thread_local uint64_t clock = 0;
    Curve* set = slots().data() + (key % kSets) * kWays;
    Curve* e = nullptr;
    for (size_t w = 0; w < kWays && !e; ++w)
        if (set[w].lastUse && set[w].key == key && set[w].is(pts, width, c)) e = &set[w];
    if (!e) {
        e = set;
        for (size_t w = 1; w < kWays; ++w)
            if (set[w].lastUse < e->lastUse) e = &set[w];
        record(*e, key, c, pts, width, outline);
    }
    e->lastUse = ++clock;
    Image& img = *c.Img;
    for (const CoverageRun& run : e->runs) blendCoverage(img.at(run.X, run.Y), e->cov.data() + run.Off, run.N, col);
}

size_t arcCacheSize() {
    size_t n = 0;
    for (const Curve& e : slots()) n += e.lastUse != 0;
    return n;
}
