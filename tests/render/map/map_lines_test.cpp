// The map's arcs: a curve drawn through the coverage cache has the pixels of
// a plain fill of its outline, whether its coverage is new or kept.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/canvas/canvas.h"
#include "render/map/arc_cache.h"
#include "render/map/map.h"
#include "render/map/map_lines.h"

namespace {

// An arc as the map draws one.
std::vector<P> arc(P from, P to) {
    const auto pts = arcPoints(from, arcControl(from, to), to);
    return {pts.begin(), pts.end()};
}

std::vector<uint8_t> plainFill(const std::vector<P>& pts, double width, Color col, int w, int h, double s) {
    Canvas c = NewCanvas(nullptr, w, h, s);
    std::vector<P> outline;
    curveOutline(outline, pts, width);
    c.Poly(outline, col);
    return c.Img->Pix;
}

std::vector<uint8_t> curve(const std::vector<P>& pts, double width, Color col, int w, int h, double s) {
    Canvas c = NewCanvas(nullptr, w, h, s);
    curveLine(c, pts, col, width);
    return c.Img->Pix;
}

}  // namespace

TEST(CurveLine, KeptCoverageGivesThePixelsOfAFreshFill) {
    const std::vector<P> pts = arc({20, 90}, {170, 70});
    // One arc through changes of everything that decides its pixels, and
    // back: each row is drawn twice, the second time from the cache.
    struct Case {
        double width;
        Color col;
        int w, h;
        double scale;
    } cases[] = {
        {1.4, {90, 200, 255, 255}, 200, 120, 1},
        {1.4, {255, 80, 60, 90}, 200, 120, 1},  // only the colour changed
        {2.0, {90, 200, 255, 160}, 200, 120, 1},
        {2.0, {90, 200, 255, 160}, 200, 120, 1.5},
        {2.0, {90, 200, 255, 160}, 120, 60, 1},  // clipped by a smaller image
        {1.4, {90, 200, 255, 255}, 200, 120, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "width " << k.width << " scale " << k.scale << " image " << k.w << "x" << k.h
                                        << " alpha " << int(k.col.A));
        const std::vector<uint8_t> want = plainFill(pts, k.width, k.col, k.w, k.h, k.scale);
        EXPECT_EQ(curve(pts, k.width, k.col, k.w, k.h, k.scale), want);
        EXPECT_EQ(curve(pts, k.width, k.col, k.w, k.h, k.scale), want);
    }
}

TEST(CurveLine, CacheHoldsAtMost256CurvesAndRedrawsAnEvictedOne) {
    const std::vector<P> first = arc({10, 100}, {150, 90});
    const Color col{255, 200, 80, 200};
    const std::vector<uint8_t> want = plainFill(first, 1.2, col, 200, 120, 1);
    EXPECT_EQ(curve(first, 1.2, col, 200, 120, 1), want);
    for (int i = 0; i < 300; ++i) curve(arc({10, 100}, {20 + 0.5 * i, 60}), 1.2, col, 200, 120, 1);
    EXPECT_LE(arcCacheSize(), 256u);
    EXPECT_EQ(curve(first, 1.2, col, 200, 120, 1), want);
}

TEST(CurveLine, NothingForTooFewPointsNoWidthOrNoAlpha) {
    const std::vector<P> pts = arc({20, 90}, {170, 70});
    const std::vector<uint8_t> blank(size_t(200) * 120 * 4, 0);
    EXPECT_EQ(curve({pts.begin(), pts.begin() + 1}, 1.4, {255, 255, 255, 255}, 200, 120, 1), blank);
    EXPECT_EQ(curve(pts, 0, {255, 255, 255, 255}, 200, 120, 1), blank);
    EXPECT_EQ(curve(pts, NAN, {255, 255, 255, 255}, 200, 120, 1), blank);
    EXPECT_EQ(curve(pts, 1.4, {255, 255, 255, 0}, 200, 120, 1), blank);
}
