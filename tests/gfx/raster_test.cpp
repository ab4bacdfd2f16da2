// Polygon coverage: exact areas, winding rules, clipping, limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <vector>

#include "gfx/canvas/canvas.h"
#include "gfx/canvas/raster.h"
#include "pixels.h"

namespace {

// Area of a convex polygon inside the unit pixel at (px, py), by clipping the
// polygon against the pixel's four sides.
double areaInPixel(std::vector<P> poly, int px, int py) {
    // Clips against one side by walking the edges: a corner inside is kept, and an edge that
    // changes sides adds its crossing point. Empty input gives empty output, so a polygon lost at
    // one side stays lost through the later ones.
    auto clip = [](const std::vector<P>& in, auto inside, auto cross) {
        std::vector<P> out;
        for (size_t i = 0; i < in.size(); ++i) {
            // The modulo joins the last corner to the first, closing the outline.
            P a = in[i], b = in[(i + 1) % in.size()];
            if (inside(a)) out.push_back(a);
            // cross runs only when the two ends lie on different sides, so their coordinates
            // differ and its division never meets zero.
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
        return out;
    };
    auto atX = [](double x) { return [x](P a, P b) { return P{x, a.Y + (b.Y - a.Y) * (x - a.X) / (b.X - a.X)}; }; };
    auto atY = [](double y) { return [y](P a, P b) { return P{a.X + (b.X - a.X) * (y - a.Y) / (b.Y - a.Y), y}; }; };
    // Each call works on the result of the one before, which leaves the part common to the polygon
    // and the pixel.
    poly = clip(poly, [&](P p) { return p.X >= px; }, atX(px));
    poly = clip(poly, [&](P p) { return p.X <= px + 1; }, atX(px + 1));
    poly = clip(poly, [&](P p) { return p.Y >= py; }, atY(py));
    poly = clip(poly, [&](P p) { return p.Y <= py + 1; }, atY(py + 1));
    // signedArea gives twice the area, with a sign that depends on the winding, hence fabs and the
    // halving. Fewer than three corners enclose nothing.
    return poly.size() < 3 ? 0 : std::fabs(signedArea(poly)) / 2;
}

// Puts all polygons into one Polys and fills them with a single call, so that overlaps are settled
// by winding and not by blending one polygon over another. With the default white, a pixel's alpha
// reads directly as its coverage.
Canvas filled(int w, int h, const std::vector<std::vector<P>>& polys, Color col = white) {
    Canvas c = NewCanvas(nullptr, w, h, 1);
    Polys ps;
    for (const auto& p : polys) {
        std::span<P> dst = ps.add(p.size());
        std::copy(p.begin(), p.end(), dst.begin());
    }
    fillPx(c, ps, col);
    return c;
}

// The corners run clockwise on screen, where y grows downwards. reversed gives the opposite
// winding.
std::vector<P> square(double x, double y, double s) { return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}; }

std::vector<P> reversed(std::vector<P> p) {
    std::reverse(p.begin(), p.end());
    return p;
}

}  // namespace

TEST(Coverage, EqualsTheExactAreaOfEveryPixel) {
    std::vector<P> ngon;
    for (int i = 0; i < 64; ++i) {
        double a = 2 * std::numbers::pi * i / 64;
        ngon.push_back({15.7 + 10.4 * std::cos(a), 16.2 + 10.4 * std::sin(a)});
    }
    std::vector<P> rotated;
    for (int i = 0; i < 4; ++i) {
        double a = 0.3 + i * std::numbers::pi / 2;
        rotated.push_back({16 + 11 * std::cos(a), 16 + 11 * std::sin(a)});
    }
    struct Case {
        const char* name;
        std::vector<P> poly;
    } cases[] = {
        {"triangle with shallow edges", {{1.3, 2.7}, {30.2, 5.1}, {12.6, 28.4}}},
        {"same triangle wound the other way", {{12.6, 28.4}, {30.2, 5.1}, {1.3, 2.7}}},
        {"rotated square", rotated},
        {"64-gon", ngon},
        {"sliver spanning many cells per row", {{2, 10}, {30, 11.5}, {30, 12}}},
        {"partly outside on every side", {{-10.5, -4.2}, {40.3, 8.8}, {6.1, 45.7}}},
        {"wholly left of the image but for one corner", {{-50, 3}, {0.5, 10}, {-50, 20}}},
    };
    for (const Case& c : cases) {
        // Each polygon gets a canvas of its own, so the alpha found is its coverage alone.
        Canvas cv = filled(32, 32, {c.poly});
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Coverage is rounded to the nearest step of 255: an area of 0.5 gives int(127.5 +
                // 0.5) = 128. The cap at 1 absorbs rounding in the clipped area, and the tolerance
                // of 1 allows for the rasterizer's own rounding.
                int want = int(std::min(1.0, areaInPixel(c.poly, x, y)) * 255 + 0.5);
                ASSERT_NEAR(pixel(cv, x, y).A, want, 1) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(Coverage, PixelAlignedEdgesAreExact) {
    // The square fills columns 2 to 4 and rows 1 to 3 completely. The strip starts in the middle
    // of column 6.
    Canvas c = filled(8, 8, {square(2, 1, 3), {{6.5, 0}, {8, 0}, {8, 8}, {6.5, 8}}});
    EXPECT_EQ(pixel(c, 2, 1), (Px{255, 255, 255, 255}));
    EXPECT_EQ(pixel(c, 4, 3), (Px{255, 255, 255, 255}));
    EXPECT_EQ(pixel(c, 1, 1), clear);
    EXPECT_EQ(pixel(c, 5, 3), clear);
    EXPECT_EQ(pixel(c, 4, 4), clear);
    EXPECT_EQ(pixel(c, 6, 4).A, 128);  // half covered
    EXPECT_EQ(pixel(c, 7, 4).A, 255);
}

TEST(Coverage, OverlapsOfOneWindingSaturateOppositeWindingsCancel) {
    // Half transparent on purpose of the check: full coverage gives 128 once, while blending the
    // same spot twice would give about 192.
    const Color half{255, 255, 255, 128};
    struct Case {
        const char* name;
        std::vector<std::vector<P>> polys;
        // In the first case (2, 2) lies in one square and (4, 4) in both; in the second (4, 4)
        // falls into the reversed inner square, where the windings add up to 0.
        int alphaAt2_2, alphaAt4_4;
    } cases[] = {
        {"same winding overlap is blended once", {square(1, 1, 4), square(3, 3, 4)}, 128, 128},
        {"opposite winding inside cancels: a hole", {square(1, 1, 8), reversed(square(3, 3, 3))}, 128, 0},
        {"a reversed polygon alone still fills", {reversed(square(1, 1, 4))}, 128, 128},
        {"two opposite polygons on the same spot cancel", {square(1, 1, 8), reversed(square(1, 1, 8))}, 0, 0},
    };
    for (const Case& c : cases) {
        Canvas cv = filled(10, 10, c.polys, half);
        EXPECT_EQ(pixel(cv, 2, 2).A, c.alphaAt2_2) << c.name;
        EXPECT_EQ(pixel(cv, 4, 4).A, c.alphaAt4_4) << c.name;
    }
}

TEST(Coverage, NothingForDegenerateInput) {
    // A single coordinate that is not finite voids the whole fill: the NaN case contains a sound
    // square too, and still nothing may appear. A polygon that is merely too short does not have
    // this effect.
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<std::vector<P>> polys;
    } cases[] = {
        {"no polygons", {}},
        {"two points", {{{1, 1}, {5, 5}}}},
        {"zero area", {{{1, 1}, {5, 5}, {8, 8}}}},
        {"NaN coordinate", {square(1, 1, 4), {{1, 1}, {nan, 2}, {3, 6}}}},
        {"infinite coordinate", {{{1, 1}, {inf, 2}, {3, 6}}}},
        {"wholly outside", {square(-9, 2, 4), square(20, 2, 4), square(2, -9, 4), square(2, 20, 4)}},
        {"far away", {square(1e15, 1e15, 4)}},
        {"box just over 2^24 pixels", {{{0, 0}, {4096, 0}, {0, 4095}}}},
    };
    // The last triangle covers the whole 8 × 8 canvas, so only the size limit can leave it empty.
    // By the counting in the next test its box is 4097 × 4096 = 16781312 pixels, against a limit
    // of 16777216.
    for (const Case& c : cases) EXPECT_EQ(drawnCount(*filled(8, 8, c.polys).Img), 0) << c.name;
}

TEST(Coverage, BoxOfExactly2To24PixelsIsDrawn) {
    // floor/ceil of 0 .. 4095 gives a box of 4096 × 4096.
    EXPECT_EQ(drawnCount(*filled(8, 8, {{{0, 0}, {4095, 0}, {0, 4095}}}).Img), 64);
}

TEST(Coverage, ShortPolygonsAreSkippedButTheOthersDrawn) {
    // Only the square from 2 to 4 counts, which is 2 × 2 pixels.
    Canvas c = filled(8, 8, {{{0, 0}, {7, 7}}, square(2, 2, 2)});
    EXPECT_EQ(drawnCount(*c.Img), 4);
}

TEST(Coverage, ShaderColoursEachCoveredPixelOfTheImage) {
    Canvas c = NewCanvas(nullptr, 6, 4, 1);
    Polys ps;
    // The square spans x -2 to 4.5 and y 1 to 7.5, so it also runs off the bottom of the four
    // rows.
    std::vector<P> sq = square(-2, 1, 6.5);  // off the left edge, half a pixel into column 4
    std::copy(sq.begin(), sq.end(), ps.add(4).begin());
    std::map<std::pair<int, int>, int> calls;
    fillPx(c, ps, [&](int x, int y) {
        ++calls[{x, y}];
        return Color{uint8_t(x * 40), 0, uint8_t(y), 255};
    });
    // Rows 1-3, columns 0-4: each called once, only where covered.
    EXPECT_EQ(calls.size(), 15u);
    // With 15 distinct pixels, a count of 1 each and these bounds, the shader is shown to run
    // neither twice for a pixel nor outside the image.
    for (auto [xy, n] : calls) {
        EXPECT_EQ(n, 1);
        EXPECT_GE(xy.first, 0);
        EXPECT_LE(xy.first, 4);
        EXPECT_GE(xy.second, 1);
    }
    EXPECT_EQ(pixel(c, 3, 2), (Px{120, 0, 2, 255}));
    EXPECT_EQ(pixel(c, 4, 2), (Px{80, 0, 1, 128}));  // half coverage of (160, 0, 2)
    EXPECT_EQ(pixel(c, 5, 2), clear);
}

TEST(Coverage, RowShaderMatchesThePixelShader) {
    // 20 * y passes 255 from row 13 on and wraps in the cast. That does no harm, as both fills
    // take their colours from this one function.
    auto gradient = [](int y) { return Color{uint8_t(20 * y), 90, uint8_t(255 - 9 * y), uint8_t(100 + 5 * y)}; };
    Canvas byPixel = NewCanvas(nullptr, 30, 20, 1), byRow = NewCanvas(nullptr, 30, 20, 1);
    // The canvases start with the same uneven content, so differences in blending over a
    // background show as well. Colours stay at 96 or less, below the alpha of 200, as
    // premultiplied pixels require.
    for (Canvas* c : {&byPixel, &byRow})
        for (size_t i = 0; i < c->Img->Pix.size(); ++i) c->Img->Pix[i] = uint8_t(i % 4 == 3 ? 200 : i % 97);
    Polys ps;
    std::vector<P> tri = {{1.3, 0.4}, {28.7, 5.2}, {9.1, 19.6}};
    std::copy(tri.begin(), tri.end(), ps.add(3).begin());
    fillPx(byPixel, ps, [&](int, int y) { return gradient(y); });
    // The same gradient, but asked for by row alone; the result must match byte for byte.
    fillPxRows(byRow, ps, gradient);
    EXPECT_EQ(byRow.Img->Pix, byPixel.Img->Pix);
}

// Runs of equal columns, transparent gaps, columns past either end of the
// table, anti-aliased edges and solid insides: all as the pixel shader.
TEST(Coverage, ColumnShaderMatchesThePixelShader) {
    std::vector<Color> cols(22);
    for (size_t i = 0; i < cols.size(); ++i)
        cols[i] = i % 7 == 6 ? Color{} : Color{uint8_t(40 * (i / 7)), 200, uint8_t(9 * i), uint8_t(i < 7 ? 255 : 150)};
    // The table of 22 colours covers columns 3 to 24 of a canvas 30 wide, leaving columns 0 to 2
    // and 25 to 29 without an entry.
    const int x0 = 3;
    auto column = [&](int x, int) {
        const int i = x - x0;
        // The reference treats columns without an entry as transparent, which is what
        // fillPxColumns has to do at both ends of its table.
        return i >= 0 && i < int(cols.size()) ? cols[size_t(i)] : Color{};
    };
    Canvas byPixel = NewCanvas(nullptr, 30, 20, 1), byColumn = NewCanvas(nullptr, 30, 20, 1);
    for (Canvas* c : {&byPixel, &byColumn})
        for (size_t i = 0; i < c->Img->Pix.size(); ++i) c->Img->Pix[i] = uint8_t(i % 4 == 3 ? 200 : i % 97);
    Polys ps;
    std::vector<P> tri = {{-2.3, 0.4}, {31.7, 5.2}, {9.1, 19.6}};
    std::copy(tri.begin(), tri.end(), ps.add(3).begin());
    // Wound the same way as the triangle, so where the two overlap the coverage saturates instead
    // of cancelling.
    std::vector<P> sq = square(0, 14, 29.5);  // solid rows, cut by the image
    std::copy(sq.begin(), sq.end(), ps.add(4).begin());
    fillPx(byPixel, ps, column);
    fillPxColumns(byColumn, ps, cols, x0);
    EXPECT_EQ(byColumn.Img->Pix, byPixel.Img->Pix);
}

TEST(CoverageRaster, RowsLeftUnreadDoNotLeakIntoTheNextFill) {
    CoverageRaster r;
    r.reset(0, 0, 8, 8);
    auto addSquare = [&](double x, double y, double s) {
        std::vector<P> q = square(x, y, s);
        // Edges go in one by one, and the modulo supplies the closing edge from the last corner
        // back to the first.
        for (int i = 0; i < 4; ++i) r.line(q[i].X, q[i].Y, q[(i + 1) % 4].X, q[(i + 1) % 4].Y);
    };
    addSquare(0.5, 0.5, 6);
    CoverageRow row;
    ASSERT_TRUE(r.next(row));  // read one row, abandon the rest

    // A new box at another origin. Lines still use absolute coordinates, so the square at (12, 22)
    // lies inside the box that starts at (10, 20).
    r.reset(10, 20, 8, 8);
    addSquare(12, 22, 2);
    std::vector<std::pair<int, CoverageSpan>> got;
    while (r.next(row))
        for (const CoverageSpan& s : row.Spans) got.push_back({row.Y, s});
    // One span in each of two rows. Coverage left from the abandoned square, more than 6 rows
    // high, would add spans or alter these.
    ASSERT_EQ(got.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(got[k].first, 22 + k);
        EXPECT_EQ(got[k].second.X, 12);
        EXPECT_EQ(got[k].second.N, 2);
        // at takes the absolute column, not an index into the span.
        EXPECT_EQ(got[k].second.at(12), 255);
        EXPECT_EQ(got[k].second.at(13), 255);
    }
}
