// Point-list geometry: winding, arcs, n-gons, rounded rectangles, strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "gfx/canvas/canvas.h"

namespace {

constexpr double pi = std::numbers::pi;

void expectNear(P got, P want, const char* what, double tolerance = 1e-9) {
    EXPECT_NEAR(got.X, want.X, tolerance) << what;
    EXPECT_NEAR(got.Y, want.Y, tolerance) << what;
}

}  // namespace

TEST(Orient, FollowsTheSignOfTheAreaSum) {
    // Clockwise on screen (y down) is a positive sum.
    const std::vector<P> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<P> line = {{0, 0}, {1, 1}, {2, 2}};
    // The sum is not halved, so a unit square gives 2.
    EXPECT_EQ(signedArea(square), 2);
    EXPECT_EQ(signedArea(line), 0);

    // Columns: the points, the winding asked for, and whether orient must reverse them to get it.
    struct Case {
        std::vector<P> pts;
        bool positive;
        bool reversed;
    } cases[] = {
        {square, true, false},
        {square, false, true},
        {{square.rbegin(), square.rend()}, true, true},
        {{square.rbegin(), square.rend()}, false, false},
        {line, true, true},  // zero area is not positive
        {line, false, false},
    };
    for (const Case& c : cases) {
        std::vector<P> pts = c.pts;
        orient(pts, c.positive);
        std::vector<P> want = c.pts;
        if (c.reversed) std::reverse(want.begin(), want.end());
        // Comparing point by point also catches a list that was rotated or reversed needlessly,
        // which the sign of the area would not show.
        for (size_t i = 0; i < pts.size(); ++i) expectNear(pts[i], want[i], "point");
    }
}

TEST(ArcPts, SegmentCountFollowsSweepAndRadius) {
    // The segment count is |sweep| × radius / 3, truncated, and n segments need n + 1 points.
    // Radius 30 over one radian gives 10 segments and 11 points; the cap is 65536 segments.
    struct Case {
        double r, a0, a1;
        size_t points;
    } cases[] = {
        {10, 0, pi, 11},        // 10.47 segments, truncated
        {1, 0, 1, 9},           // at least 8 segments
        {30, 1, 0, 11},         // backwards: |sweep| counts
        {-5, 0, pi, 9},         // a negative radius asks for fewer than 8
        {1e12, 0, 1, 65537},    // capped
    };
    for (const Case& c : cases) {
        std::vector<P> pts;
        arcPts(pts, 2, 3, c.r, c.a0, c.a1);
        ASSERT_EQ(pts.size(), c.points) << c.r;
        expectNear(pts.front(), {2 + c.r * std::cos(c.a0), 3 + c.r * std::sin(c.a0)}, "first");
        // The tolerance grows with the radius because rounding error does: near 1e12, neighbouring
        // doubles are about 1e-4 apart.
        expectNear(pts.back(), {2 + c.r * std::cos(c.a1), 3 + c.r * std::sin(c.a1)}, "last", 1e-9 * std::fabs(c.r));
    }
}

TEST(ArcPts, AppendsToWhatIsThere) {
    std::vector<P> pts = {{7, 7}};
    arcPts(pts, 0, 0, 1, 0, 1);
    // The existing point plus the nine points of the shortest arc, 8 segments.
    ASSERT_EQ(pts.size(), 10u);
    expectNear(pts[0], {7, 7}, "kept");
    expectNear(pts[1], {1, 0}, "arc start");
}

TEST(CirclePx, VerticesFromAngleZeroTurningClockwiseOnScreen) {
    Polys ps;
    std::span<P> pts = circlePx(ps, 16, 10, 20, 4);
    ASSERT_EQ(pts.size(), 16u);
    expectNear(pts[0], {14, 20}, "angle 0");
    // Vertex 4 of 16 is at 90 degrees. As y grows downwards, it lies below the centre.
    expectNear(pts[4], {10, 24}, "quarter turn goes down");
    expectNear(pts[8], {6, 20}, "half turn");
    EXPECT_GT(signedArea(pts), 0);

    std::span<P> big = circlePx(ps, 100, 0, 0, 1);  // beyond the cached tables
    ASSERT_EQ(big.size(), 100u);
    expectNear(big[25], {0, 1}, "n = 100");
    // Each call adds one polygon to the list and returns a view of its points.
    EXPECT_EQ(ps.size(), 2u);
}

TEST(RrPoly, ThirtySixPointsCornerByCornerInPositiveWinding) {
    Canvas c = NewCanvas(nullptr, 40, 40, 2);
    Polys ps;
    std::span<P> pts = rrPoly(c, ps, 1, 2, 10, 4, 100);  // pixels (2, 4, 20, 8); radius min(200, 4)
    // Each corner has nine points, so corner q takes indexes 9q to 9q + 8, in the order top-right,
    // bottom-right, bottom-left, top-left. The radius is limited to half the shorter side, here 8
    // / 2 = 4, which makes the left and right ends half circles.
    ASSERT_EQ(pts.size(), 36u);
    EXPECT_GT(signedArea(pts), 0);
    expectNear(pts[0], {18, 4}, "top-right starts on the top edge");
    expectNear(pts[8], {22, 8}, "and ends on the right edge");
    expectNear(pts[17], {18, 12}, "bottom-right ends on the bottom edge");
    expectNear(pts[26], {2, 8}, "bottom-left ends on the left edge");
    expectNear(pts[35], {6, 4}, "top-left ends on the top edge");
}

TEST(RrPoly, RadiusZeroOrNegativeGivesAPlainRectangle) {
    Canvas c = NewCanvas(nullptr, 40, 40, 1);
    for (double r : {0.0, -3.0}) {
        Polys ps;
        // The count stays at 36: with no radius, the nine points of a corner all fall on that
        // corner.
        std::span<P> pts = rrPoly(c, ps, 1, 2, 10, 4, r);
        const P corners[4] = {{11, 2}, {11, 6}, {1, 6}, {1, 2}};
        for (int q = 0; q < 4; ++q)
            for (int k = 0; k < 9; ++k) expectNear(pts[q * 9 + k], corners[q], "corner point");
    }
}

TEST(StrokePx, QuadPerSegmentAndDecagonPerPoint) {
    Polys ps;
    const std::vector<P> pts = {{0, 0}, {10, 0}, {10, 10}};
    strokePx(ps, pts, 2);
    // Two segments give two quads, stored first, followed by one decagon for each of the three
    // points.
    ASSERT_EQ(ps.size(), 5u);
    // Quads and decagons overlap at the joints. Where a fill adds up windings, opposite signs
    // would cancel there and leave holes.
    for (size_t k = 0; k < ps.size(); ++k) EXPECT_GT(signedArea(ps[k]), 0) << k;
    // The first segment's quad: one unit either side of the x axis.
    std::vector<P> quad(ps[0].begin(), ps[0].end());
    // Only the outline is checked, not the order of the vertices: x at an end of the segment, y
    // half the width away from it.
    for (const P& p : quad) {
        EXPECT_TRUE(p.X == 0 || p.X == 10);
        EXPECT_NEAR(std::fabs(p.Y), 1, 1e-12);
    }
    ASSERT_EQ(ps[2].size(), 10u);
    expectNear(ps[2][0], {1, 0}, "decagon around the first point, radius = half the width");
}

TEST(StrokePx, DegenerateInput) {
    // A segment without usable length has no direction to offset a quad from, so it is left out
    // while its points keep their dots. A width of zero or less drops the dots as well.
    struct Case {
        const char* name;
        std::vector<P> pts;
        double width;
        size_t polys;
    } cases[] = {
        {"repeated point: only the dots", {{5, 5}, {5, 5}, {5, 5}}, 2, 3},
        {"segment shorter than 1e-6 px is skipped", {{5, 5}, {5, 5.0000001}}, 2, 2},
        {"single point: one dot", {{5, 5}}, 2, 1},
        {"no points", {}, 2, 0},
        {"zero width", {{0, 0}, {9, 9}}, 0, 0},
        {"negative width", {{0, 0}, {9, 9}}, -2, 0},
    };
    for (const Case& c : cases) {
        Polys ps;
        strokePx(ps, c.pts, c.width);
        EXPECT_EQ(ps.size(), c.polys) << c.name;
    }
}

TEST(ScalePts, MultipliesByTheCanvasScale) {
    Canvas c = NewCanvas(nullptr, 10, 10, 1.5);
    Polys ps;
    const P pts[] = {{2, 4}, {-1, 0.5}};
    // The scaled points go into a new list in ps; the input array is const and stays as it was.
    std::span<P> got = scalePts(c, ps, pts);
    expectNear(got[0], {3, 6}, "first");
    expectNear(got[1], {-1.5, 0.75}, "second");
}
