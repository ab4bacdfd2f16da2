/*
 * Scales ticks and point pairs by the canvas factor S, gathers their strokes in one scratch list,
 * emptied at the start of each call, and fills them together.
 */
#include "render/dials/dial_common.h"

namespace dial {

namespace {

// One list per thread, so concurrent drawing never mixes strokes.
Polys& tickScratch() {
    thread_local Polys ps;
    return ps;
}

}  // namespace

void strokeTicks(Canvas& c, Color col, double cx, double cy, std::span<const Tick> ticks) {
    Polys& ps = tickScratch();
    ps.clear();
    for (const Tick& t : ticks) {
        const P a = polar(cx, cy, t.r0, t.a), b = polar(cx, cy, t.r1, t.a);
        const P px[2] = {{a.X * c.S, a.Y * c.S}, {b.X * c.S, b.Y * c.S}};
        strokePx(ps, px, t.width * c.S);
    }
    fillPx(c, ps, col);
}

void strokeSegments(Canvas& c, Color col, std::span<const P> pairs, double width) {
    Polys& ps = tickScratch();
    ps.clear();
    // An unpaired last point is skipped: five points give two strokes.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const P px[2] = {{pairs[i].X * c.S, pairs[i].Y * c.S}, {pairs[i + 1].X * c.S, pairs[i + 1].Y * c.S}};
        strokePx(ps, px, width * c.S);
    }
    fillPx(c, ps, col);
}

}  // namespace dial
