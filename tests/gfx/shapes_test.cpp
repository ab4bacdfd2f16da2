// Pixel probes of the logical shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "gfx/canvas/canvas.h"
#include "gfx/color/panel.h"
#include "gfx/color/theme.h"
#include "pixels.h"

namespace {

// Draws shapes on small canvases and probes single pixels inside, outside and on their edges.
// Shapes take logical coordinates that the canvas scale turns into device pixels, while the probes
// use device pixels directly. Colours read back are premultiplied, so half covered red shows as
// about 128 in both red and alpha. Several tests draw with a half transparent colour, where a spot
// blended twice would stand out.
constexpr double pi = std::numbers::pi;
constexpr Px redPx{255, 0, 0, 255};

}  // namespace

TEST(RoundRect, FillsInsideLeavesOutsideAndCornersSoftensEdges) {
    Canvas c = NewCanvas(nullptr, 24, 16, 1.5);
    c.RoundRect(red, 2.5, 2, 20, 10, 4);  // pixels x 3.75 .. 33.75, y 3 .. 18, radius 6
    EXPECT_EQ(pixel(c, 18, 10), redPx);
    EXPECT_EQ(pixel(c, 2, 10), clear);
    // The left edge at 3.75 leaves 0.25 of column 3 covered: 0.25 * 255 = 63.75, rounded to 64.
    EXPECT_EQ(pixel(c, 3, 10), (Px{64, 0, 0, 64}));  // a quarter covered
    EXPECT_EQ(pixel(c, 18, 3), redPx);              // top edge on a pixel boundary
    EXPECT_EQ(pixel(c, 18, 2), clear);
    // The arc's centre is at (9.75, 9). Even this pixel's nearest corner, (5, 4), is about 6.9
    // away, more than the radius of 6.
    EXPECT_EQ(pixel(c, 4, 3), clear);  // beyond the rounded corner
    EXPECT_EQ(pixel(c, 18, 18), clear);
}

TEST(RoundRect, EmptyOrOutsideDrawsNothing) {
    struct Case {
        // In order: no width, a negative height, wholly left of the canvas, wholly below it, and a
        // width that is not a number.
        double x, y, w, h, r;
    } cases[] = {{2, 2, 0, 5, 1}, {2, 2, 5, -3, 1}, {-20, 2, 5, 5, 1}, {2, 30, 5, 5, 1}, {2, 2, std::nan(""), 5, 1}};
    for (const Case& k : cases) {
        Canvas c = NewCanvas(nullptr, 16, 16, 1);
        c.RoundRect(red, k.x, k.y, k.w, k.h, k.r);
        EXPECT_EQ(drawnCount(*c.Img), 0) << k.x << " " << k.w << " " << k.h;
    }
}

TEST(RoundRect, PartlyOutsideDrawsTheInsidePart) {
    Canvas c = NewCanvas(nullptr, 10, 10, 1);
    c.RoundRect(red, -5, -5, 10, 10, 0);
    EXPECT_EQ(pixel(c, 0, 0), redPx);
    EXPECT_EQ(pixel(c, 4, 4), redPx);
    // The square ends at 5 on both axes, so 5 × 5 full pixels remain.
    EXPECT_EQ(drawnCount(*c.Img), 25);
}

TEST(RoundRing, InnerOutlineCancelsTheMiddle) {
    struct Case {
        const char* name;
        double r, t;
        Px centre, edge;
        // Looks at pixel (3, 3). With radius 2 and thickness 3 the hole is a square starting at 3
        // and includes it. With radius 6 the hole's corner has radius 3 around (6, 6), and the
        // pixel reaches out to a distance of 4.24, so part of it is drawn.
        bool innerCornerDrawn;
    } cases[] = {
        {"radius not above the thickness: square inner corner", 2, 3, clear, redPx, false},
        {"larger radius: rounded inner corner", 6, 3, clear, redPx, true},
        {"too thick to leave an inside: solid", 6, 12, redPx, redPx, true},
        {"zero thickness: nothing", 6, 0, clear, clear, false},
        {"negative thickness: nothing", 6, -2, clear, clear, false},
    };
    for (const Case& k : cases) {
        Canvas c = NewCanvas(nullptr, 20, 20, 1);
        c.RoundRing(red, 0, 0, 20, 20, k.r, k.t);
        EXPECT_EQ(pixel(c, 10, 10), k.centre) << k.name;
        EXPECT_EQ(pixel(c, 10, 1), k.edge) << k.name;
        EXPECT_EQ(pixel(c, 3, 3).A > 0, k.innerCornerDrawn) << k.name;
    }
}

TEST(RoundRing, ThicknessIsInDevicePixels) {
    Canvas c = NewCanvas(nullptr, 10, 10, 2);
    // At scale 2 the sides become 20 pixels long but the thickness of 1 stays one pixel. Were it
    // scaled, row 1 and column 1 would be filled too.
    c.RoundRing(red, 0, 0, 10, 10, 3, 1);
    EXPECT_EQ(pixel(c, 10, 0), redPx);
    EXPECT_EQ(pixel(c, 10, 1), clear);
    EXPECT_EQ(pixel(c, 0, 10), redPx);
    EXPECT_EQ(pixel(c, 1, 10), clear);
}

TEST(Circle, VertexCountFollowsScaledRadiusBetween16And64) {
    struct Case {
        double s, r;
        // The expected count is twice the scaled radius, held between 16 and 64: radius 20 at
        // scale 1.5 gives 60, 100 gives 200 and is cut to 64, and 0.5 is raised to 16. For 8.3 at
        // scale 2 the 33.2 becomes 33.
        int n;
    } cases[] = {{1, 0.5, 16}, {1, 20, 40}, {1.5, 20, 60}, {1, 100, 64}, {2, 8.3, 33}};
    for (const Case& k : cases) {
        const int size = int(2 * k.r * k.s) + 4;
        // The canvas size is worked out in device pixels with a margin, then divided by the scale,
        // because Circle and NewCanvas take logical units. circlePx below takes device pixels, so
        // there the values are multiplied again.
        const double centre = size / 2.0 / k.s;
        Canvas c = NewCanvas(nullptr, size / k.s, size / k.s, k.s);
        c.Circle(red, centre, centre, k.r);
        // Drawing the neighbouring counts as well pins the number down: only n may match the
        // circle exactly.
        for (int n : {k.n - 1, k.n, k.n + 1}) {
            Canvas ref = NewCanvas(nullptr, size / k.s, size / k.s, k.s);
            Polys ps;
            circlePx(ps, n, centre * k.s, centre * k.s, k.r * k.s);
            fillPx(ref, ps, red);
            // Below a radius of 5 pixels one vertex more or less may not change any byte, so there
            // only the match at n itself is checked.
            if (n == k.n || k.r * k.s >= 5) {
                EXPECT_EQ(ref.Img->Pix == c.Img->Pix, n == k.n) << "r " << k.r << " at " << k.s << ", n " << n;
            }
        }
    }
}

TEST(Circle, CentreFullEdgePartialOutsideClear) {
    Canvas c = NewCanvas(nullptr, 20, 20, 1);
    c.Circle(red, 10, 10, 5);
    EXPECT_EQ(pixel(c, 10, 10), redPx);
    EXPECT_EQ(pixel(c, 10, 3), clear);
    // The near corner of this pixel is 4.24 from the centre and the far one 5.66, so the radius of
    // 5 cuts through it.
    const int edge = pixel(c, 13, 13).A;
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
}

TEST(Poly, EitherWindingFillsTheSame) {
    const std::vector<P> tri = {{1, 1}, {9, 2}, {4, 8}};
    const std::vector<P> back(tri.rbegin(), tri.rend());
    // Both canvases share the scale of 1.5, so the images can be compared byte for byte.
    Canvas a = NewCanvas(nullptr, 10, 10, 1.5), b = NewCanvas(nullptr, 10, 10, 1.5);
    a.Poly(tri, red);
    b.Poly(back, red);
    EXPECT_EQ(a.Img->Pix, b.Img->Pix);
    EXPECT_EQ(pixel(a, 7, 6), redPx);
    EXPECT_EQ(pixel(a, 12, 12), clear);
}

TEST(Stroke, PiecesMergeWithoutDoubleBlending) {
    const Color half{255, 0, 0, 128};
    Canvas c = NewCanvas(nullptr, 16, 16, 1);
    // The path has a right-angled joint at (10, 10) and the point (10, 2) twice, which makes a
    // segment of length zero.
    const std::vector<P> vee = {{2, 10}, {10, 10}, {10, 2}, {10, 2}, {3, 4}};
    c.Stroke(vee, half, 4);
    EXPECT_EQ(pixel(c, 10, 10), (Px{128, 0, 0, 128}));  // joint: segments and dot overlap
    EXPECT_EQ(pixel(c, 6, 10), (Px{128, 0, 0, 128}));
    EXPECT_EQ(pixel(c, 10, 2), (Px{128, 0, 0, 128}));  // repeated point
    int maxAlpha = 0;
    // Scans the alpha of the whole image: anywhere two pieces were blended separately, it would
    // rise above 128.
    for (size_t i = 3; i < c.Img->Pix.size(); i += 4) maxAlpha = std::max(maxAlpha, int(c.Img->Pix[i]));
    EXPECT_EQ(maxAlpha, 128);
    EXPECT_EQ(pixel(c, 14, 14), clear);
}

TEST(Stroke, RepeatedPointsDrawOnlyTheDot) {
    Canvas dots = NewCanvas(nullptr, 12, 12, 1.5), dot = NewCanvas(nullptr, 12, 12, 1.5);
    const std::vector<P> same = {{5, 5}, {5, 5}, {5, 5}}, one = {{5, 5}};
    dots.Stroke(same, red, 3);
    dot.Stroke(one, red, 3);
    // The same footprint; the stacked dots only saturate the soft edge sooner.
    EXPECT_GT(drawnCount(*dot.Img), 0);
    // 12 logical units at scale 1.5 are 18 pixels a side. Only whether a pixel is touched is
    // compared, not how strongly.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) EXPECT_EQ(pixel(dots, x, y).A > 0, pixel(dot, x, y).A > 0) << x << "," << y;
    EXPECT_EQ(pixel(dots, 7, 7), redPx);

    // With no width not even the dot remains.
    Canvas none = NewCanvas(nullptr, 12, 12, 1.5);
    none.Stroke(same, red, 0);
    EXPECT_EQ(drawnCount(*none.Img), 0);
}

TEST(ArcBand, SectorTurnsClockwiseOnScreen) {
    Canvas c = NewCanvas(nullptr, 20, 20, 1);
    // Angles run from the x axis towards growing y, which is down on screen, so 0 to pi / 2 is the
    // lower right quarter.
    arcBand(c, red, 10, 10, 8, 4, 0, pi / 2);  // radii in either order
    EXPECT_EQ(pixel(c, 14, 14), redPx);  // 45° below the x axis, radius 6
    EXPECT_EQ(pixel(c, 14, 5), clear);   // above it
    EXPECT_EQ(pixel(c, 10, 10), clear);  // inside the inner radius
}

TEST(ArcBand, NothingUnlessA1ExceedsA0ByAThousandth) {
    // The last pair is in the right order but only half a thousandth apart.
    for (auto [a0, a1] : {std::pair{1.0, 1.0}, {1.0, 0.5}, {1.0, 1.0005}}) {
        Canvas c = NewCanvas(nullptr, 20, 20, 1);
        arcBand(c, red, 10, 10, 4, 8, a0, a1);
        EXPECT_EQ(drawnCount(*c.Img), 0) << a0 << " " << a1;
    }
}

TEST(Arrow, PointsUpOrDown) {
    Canvas up = NewCanvas(nullptr, 20, 20, 1), down = NewCanvas(nullptr, 20, 20, 1);
    arrow(up, true, red, 10, 10);
    arrow(down, false, red, 10, 10);
    // The two arrows mirror each other about y = 10: rows 11 and 8 are drawn, rows 13 and 6 lie
    // beyond the shape. Column 9 is next to the axis.
    EXPECT_GT(pixel(up, 9, 11).A, 0);
    EXPECT_EQ(pixel(up, 9, 13), clear);
    EXPECT_GT(pixel(down, 9, 8).A, 0);
    EXPECT_EQ(pixel(down, 9, 6), clear);
    EXPECT_EQ(pixel(up, 3, 11), clear);  // 8 wide
}

TEST(Hatch, StripesLeanRightAndStayInTheRectangle) {
    Canvas c = NewCanvas(nullptr, 20, 20, 1);
    // The rectangle covers columns 2 to 17 and rows 2 to 5. Stripes start 4 apart and move right
    // by the height, also 4, on their way up.
    hatch(c, red, 2, 2, 16, 4, 4, 1.6);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (x < 2 || x >= 18 || y < 2 || y >= 6) {
                ASSERT_EQ(pixel(c, x, y), clear) << x << "," << y;
            }
    // The stripe from x 6 at the bottom to x 10 at the top, 1.6 wide.
    EXPECT_GT(pixel(c, 6, 5).A, 0);
    EXPECT_GT(pixel(c, 8, 4).A, 0);
    EXPECT_GT(pixel(c, 10, 2).A, 0);
    // In row 4 this stripe starts at x 7 or further right, and the one before, starting at x 2,
    // reaches only to 5.6. Column 6 lies in the gap.
    EXPECT_EQ(pixel(c, 6, 4), clear);  // between it and the one before
}

TEST(Hatch, StripesAsWideAsTheirStepCoverTheRectangleWithoutSeams) {
    // Each stripe's edges fall inside pixels, where two stripes drawn one
    // after the other would blend twice; filled as one shape they add up to
    // full coverage. Checked at scales that put the edges at other offsets.
    const Color half{255, 0, 0, 128};
    for (double s : {1.0, 1.25, 1.5}) {
        Canvas c = NewCanvas(nullptr, 30, 12, s);
        // Step and width are both 2.5, so each stripe begins exactly where the last one ends.
        hatch(c, half, 2, 2, 24, 6, 2.5, 2.5);
        // A pixel well inside the rectangle serves as the reference for the rest.
        const Px first = pixel(c, int(std::ceil(4 * s)), int(std::ceil(4 * s)));
        EXPECT_EQ(first.A, 128) << s;
        // Rounding the start up and the end down leaves out pixels the rectangle covers only in
        // part. At scale 1.25 the columns run from 3, since 2.5 is rounded up, to 31.
        for (int y = int(std::ceil(2 * s)); y < int(8 * s); ++y)
            for (int x = int(std::ceil(2 * s)); x < int(26 * s); ++x)
                ASSERT_EQ(pixel(c, x, y), first) << s << " " << x << "," << y;
    }
}

TEST(Hatch, NothingOnAThinRectangleOrAStepThatDoesNotAdvance) {
    struct Case {
        // A side of 1 already counts as too thin. Steps of 0, -1 and NaN could never carry the
        // stripes across the rectangle, so nothing is expected from them.
        double w, h, step;
    } cases[] = {{1, 8, 4}, {12, 1, 4}, {0.5, 0.5, 4}, {12, 8, 0}, {12, 8, -1}, {12, 8, std::nan("")}};
    for (const Case& k : cases) {
        Canvas c = NewCanvas(nullptr, 20, 20, 1);
        hatch(c, red, 4, 4, k.w, k.h, k.step, 1.6);
        EXPECT_EQ(drawnCount(*c.Img), 0) << k.w << " " << k.h << " " << k.step;
    }
}

TEST(Panel, VerticalGradientWithOptionalBorder) {
    // The zeroed theme leaves Border fully transparent, so the first half of the test sees the
    // gradient alone.
    Theme th{};
    th.PanelTop = {100, 0, 0, 255};
    th.PanelBottom = {0, 0, 200, 255};
    Canvas c = NewCanvas(nullptr, 40, 20, 1);
    panel(c, 40, 20, th);
    EXPECT_EQ(pixel(c, 20, 0), (Px{100, 0, 0, 255}));
    // The mix is the row over the height: row 10 of 20 is halfway, giving 50 and 100, and row 15
    // is three quarters down, giving 25 and 150.
    EXPECT_EQ(pixel(c, 20, 10), (Px{50, 0, 100, 255}));
    EXPECT_EQ(pixel(c, 20, 15), (Px{25, 0, 150, 255}));
    EXPECT_EQ(pixel(c, 0, 0), clear);  // radius 14

    th.PanelTop.A = 128;  // the top colour's alpha is the whole panel's
    th.Border = {255, 255, 255, 255};
    Canvas b = NewCanvas(nullptr, 40, 20, 1);
    panel(b, 40, 20, th);
    // The halfway colour (50, 0, 100) premultiplied by alpha 128 is (25, 0, 50). The bottom
    // colour's own alpha of 255 has no effect.
    EXPECT_EQ(pixel(b, 20, 10), (Px{25, 0, 50, 128}));
    EXPECT_EQ(pixel(b, 20, 0), (Px{255, 255, 255, 255}));
    EXPECT_EQ(pixel(b, 20, 1).A, 128);  // the border is one pixel
}
