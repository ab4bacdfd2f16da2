// The block graph: dot cells, blocks in eighths of a cell, the newest column
// and the columns a history fills. Columns are 7 wide: column j spans 7j to
// 7j + 7, its block 7j + 0.6 to 7j + 6.4, its dots centred on 7j + 3.5.
#include <gtest/gtest.h>

#include "gfx/color/color_ops.h"
#include "graph_fixture.h"
#include "render/graphs/graphs.h"

namespace {

// A probe inside column j's block, clear of its dots.
double blockX(int j) { return 7 * j + 2; }

}  // namespace

TEST(VisBlocks, OneRowOfDotCellsPerTwelveUnits) {
    struct Case {
        double H;
        int rows;
    } cases[] = {{12, 1}, {23, 1}, {24, 2}, {36, 3}, {47, 3}};
    for (const Case& k : cases) {
        const std::vector<series> ser = {histSeries({})};
        GraphCanvas g("glass", 80, 50, 4);  // large enough for a dot to cover whole pixels
        visBlocks(g.c, g.th, ser, {0, 0, 70, k.H});
        const double cell = k.H / k.rows;
        for (int r = 0; r < k.rows; ++r) {
            EXPECT_EQ(g.at(3.5, (r + 0.5) * cell), premul(graphRed, 56)) << k.H << " row " << r;
            EXPECT_EQ(g.at(3.5, r * cell + 0.2), clear) << k.H << " row " << r;
        }
        EXPECT_EQ(g.at(7 * 9 + 3.5, 0.5 * cell), premul(graphRed, 56)) << "tenth column " << k.H;
    }
}

TEST(VisBlocks, BlocksRiseInEighthsOfACell) {
    struct Case {
        double v, H;
        double height;
    } cases[] = {
        {0.5, 36, 18},  // 3 rows: 12 eighths of 12
        {0.3, 12, 3},   // round(2.4) = 2 eighths
        {0.06, 12, 0},  // round(0.48): nothing
        {0.97, 12, 12}, // round(7.76) = 8 eighths
        {1, 36, 36},    {0.25, 24, 6},
    };
    for (const Case& k : cases) {
        // Column 8 holds v; the newest column 9 holds 0.
        const std::vector<series> ser = {histSeries({k.v, 0})};
        GraphCanvas g("glass", 80, 40);
        visBlocks(g.c, g.th, ser, {0, 0, 70, k.H});
        if (k.height == 0) {
            for (double y = 0; y < k.H; ++y) ASSERT_EQ(g.at(blockX(8), y), clear) << k.v << " " << y;
            continue;
        }
        EXPECT_EQ(g.at(blockX(8), k.H - k.height + 0.5), premul(graphRed)) << k.v;
        EXPECT_EQ(g.at(blockX(8), k.H - 0.5), premul(graphRed)) << k.v;
        if (k.height < k.H) {
            EXPECT_EQ(g.at(blockX(8), k.H - k.height - 0.5), clear) << k.v;
        }
    }
}

TEST(VisBlocks, NewestColumnStandsOut) {
    struct Case {
        const char* style;
        bool tint;
    } cases[] = {{"glass", false}, {"term", true}, {"hud", false}};
    for (const Case& k : cases) {
        const std::vector<series> ser = {histSeries({1, 1})};
        GraphCanvas g(k.style, 80, 20);
        visBlocks(g.c, g.th, ser, {0, 0, 70, 12});
        const Px newest = k.tint ? premul(HSL(255, g.th.Hue, 0.6, 0.85)) : premul({255, 255, 255, 229});
        EXPECT_EQ(g.at(blockX(9), 6), newest) << k.style;
        EXPECT_EQ(g.at(blockX(8), 6), premul(graphRed)) << k.style;
    }
}

TEST(VisBlocks, HistoryFillsColumnsFromTheRight) {
    struct Case {
        double W;
        size_t samples;
        int columns, firstBlock;
    } cases[] = {{70, 3, 10, 7}, {70, 10, 10, 0}, {70, 200, 10, 0}, {69, 3, 9, 6}, {6.9, 3, 0, 0}};
    for (const Case& k : cases) {
        const std::vector<series> ser = {histSeries(std::vector<double>(k.samples, 1))};
        GraphCanvas g("glass", 80, 20);
        visBlocks(g.c, g.th, ser, {0, 0, k.W, 12});
        for (int j = 0; j < 11; ++j) {
            const bool block = j >= k.firstBlock && j < k.columns;
            EXPECT_EQ(g.at(blockX(j), 6) != clear, block) << k.W << " " << k.samples << " column " << j;
        }
    }
}

TEST(VisBlocks, SecondSeriesHangsFromItsBandsTop) {
    const std::vector<series> ser = {histSeries({0.25, 0.25}), histSeries({0.25, 0.25}, graphBlue)};
    GraphCanvas g("glass", 80, 50);
    visBlocks(g.c, g.th, ser, {0, 0, 70, 48});  // bands of 24, two rows of 12: blocks 6 high
    EXPECT_EQ(g.at(blockX(8), 17.5), clear);
    EXPECT_EQ(g.at(blockX(8), 23.5), premul(graphRed));
    EXPECT_EQ(g.at(blockX(8), 24.5), premul(graphBlue));
    EXPECT_EQ(g.at(blockX(8), 30.5), clear);
}
