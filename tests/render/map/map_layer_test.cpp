// Where the world goes in a rectangle, the land mask, and the cache of land
// layers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

#include "map_fixture.h"
#include "render/map/map.h"

// Follows the map's background from geometry to pixels. fitMap places a 360 : 136 map in a
// rectangle, project puts coordinates on it, and landCell says which half-degree cells are land.
// mapLayer turns these into an image of dots with its own pixel offset, kept in a cache keyed by
// style, scale, size and position, and visMap composites that image onto the canvas. The cache
// outlives a single test, so the tests that count its entries first measure or reset what is
// there.
TEST(MapFit, FillsTheLimitingSideAndCentresTheOther) {
    struct Case {
        const char* name;
        Rect in, want;
    } cases[] = {
        // 360 : 136 is about 2.647 : 1.
        {"wide: as high as the rectangle, centred across", {10, 20, 400, 100},
         {10 + (400 - 100 * 360.0 / 136) / 2, 20, 100 * 360.0 / 136, 100}},
        {"tall: as wide as the rectangle, centred down", {10, 20, 272, 300},
         {10, 20 + (300 - 272 * 136.0 / 360) / 2, 272, 272 * 136.0 / 360}},
        {"exactly the aspect", {0, 0, 360, 136}, {0, 0, 360, 136}},
    };
    // In the wide case the height of 100 limits: the width is 100 · 360 / 136 ≈ 264.7, and half of
    // the remaining 135.3 goes on each side. In the tall case the width of 272 limits and the
    // height becomes about 102.8.
    for (const Case& k : cases) {
        const Rect m = fitMap({k.in.X, k.in.Y, k.in.W, k.in.H});
        EXPECT_NEAR(m.X, k.want.X, 1e-9) << k.name;
        EXPECT_NEAR(m.Y, k.want.Y, 1e-9) << k.name;
        EXPECT_NEAR(m.W, k.want.W, 1e-9) << k.name;
        EXPECT_NEAR(m.H, k.want.H, 1e-9) << k.name;
    }
}

TEST(MapFit, ProjectsEightyNorthToFiftySixSouth) {
    // At this size one degree is one unit, so x = 10 + lon + 180 and y = 20 + 80 − lat. For 52.5,
    // 4.5 that is 194.5 and 47.5.
    const Rect m{10, 20, 360, 136};
    struct Case {
        double lat, lon, x, y;
    } cases[] = {
        {80, -180, 10, 20}, {-56, 180, 370, 156}, {0, 0, 190, 100}, {52.5, 4.5, 194.5, 47.5},
    };
    for (const Case& k : cases) {
        const P p = project(m, k.lat, k.lon);
        EXPECT_NEAR(p.X, k.x, 1e-9) << k.lat << ", " << k.lon;
        EXPECT_NEAR(p.Y, k.y, 1e-9) << k.lat << ", " << k.lon;
    }
}

TEST(LandMask, KnownRowsHaveLandAndSeaWhereTheEarthDoes) {
    // Half-degree columns from 180 W; the longitudes lie well inside a run of
    // land or a stretch of sea of their row.
    const auto col = [](double lon) { return int((lon + 180) * 2); };
    struct Case {
        // Two rows to a degree: row 78 lies 39 degrees below the pole, at 51 N. Likewise longitude
        // −100 is column 80 · 2 = 160.
        int row;  // rows from 90 N
        std::vector<double> land, sea;
    } cases[] = {
        {78, {-100, -2, 10, 60, 100, 143}, {-140, -30, 150, 170}},  // 51 N
        {180, {-60, 25, 102, 113}, {-120, -20, 0, 70, 160}},        // the equator
        {248, {-65, 20, 117, 145}, {-100, 0, 60, 126, 170}},        // 34 S
    };
    for (const Case& k : cases) {
        for (double lon : k.land) EXPECT_TRUE(landCell(col(lon), k.row)) << "row " << k.row << " lon " << lon;
        for (double lon : k.sea) EXPECT_FALSE(landCell(col(lon), k.row)) << "row " << k.row << " lon " << lon;
    }
    for (int c = 0; c < kMaskCols; ++c) {
        EXPECT_FALSE(landCell(c, 0)) << "the pole's row is sea, column " << c;
        EXPECT_TRUE(landCell(c, kMaskRows - 1)) << "Antarctica's last row is land, column " << c;
    }
}

// Each coordinate needs its own bounds check. With a flat index alone, column −1 of row 359 would
// be taken for the last cell of row 358. The final line checks that the last valid cell is not cut
// off as well.
TEST(LandMask, CellsOutsideTheTableAreSea) {
    for (auto [c, r] : {std::pair{-1, 359}, {720, 359}, {0, -1}, {0, 360}, {719, 360}})
        EXPECT_FALSE(landCell(c, r)) << c << ", " << r;
    EXPECT_TRUE(landCell(719, 359));
}

TEST(MapLayer, SameKeyGivesTheCachedLayerAndEachPartOfTheKeyCounts) {
    MapPieceCanvas hud("hud", 400, 200), glass("glass", 400, 200), scaled("glass", 400, 200, 2);
    const auto first = mapLayer(glass.c, glass.th, {10, 20, 300, 300 / kMapAspect});
    EXPECT_EQ(mapLayer(glass.c, glass.th, {10, 20, 300, 300 / kMapAspect}), first);

    // Compares addresses, so two layers with equal pixels would still count as two. Each later
    // call changes one thing from the first: style, scale, width (with its height) or the vertical
    // position.
    std::set<const MapLayer*> layers{first.get()};
    layers.insert(mapLayer(hud.c, hud.th, {10, 20, 300, 300 / kMapAspect}).get());
    layers.insert(mapLayer(scaled.c, scaled.th, {10, 20, 300, 300 / kMapAspect}).get());
    layers.insert(mapLayer(glass.c, glass.th, {10, 20, 310, 310 / kMapAspect}).get());
    layers.insert(mapLayer(glass.c, glass.th, {10, 62, 300, 300 / kMapAspect}).get());
    EXPECT_EQ(layers.size(), 5u) << "style, scale, size and position each make a layer of their own";
}

TEST(MapLayer, HoldsThirteenLayersAndEmptiesForTheFourteenth) {
    MapPieceCanvas g("glass", 400, 200);
    int fresh = 0;
    // Each call asks for a map one unit wider than the last, so each brings a key this test has
    // not used before.
    auto add = [&] {
        ++fresh;
        return mapLayer(g.c, g.th, {0, 0, 100.0 + fresh, (100.0 + fresh) / kMapAspect});
    };
    // Whatever earlier tests left: add layers until the cache empties.
    size_t before = mapLayerCacheSize();
    // An add normally grows the cache by one; a smaller result means it was emptied and holds just
    // the new layer. From an empty cache that takes 13 adds to fill it and a 14th to empty it,
    // hence the limit.
    for (int i = 0; i < 14; ++i) {
        add();
        if (mapLayerCacheSize() < before + 1) break;
        before = mapLayerCacheSize();
    }
    ASSERT_EQ(mapLayerCacheSize(), 1u);
    // The width of the layer added last, the one entry left in the cache, so the next call finds
    // it rather than drawing it again.
    const double w = 100 + fresh;
    const auto kept = mapLayer(g.c, g.th, {0, 0, w, w / kMapAspect});
    // One kept layer plus twelve new ones makes thirteen, the most the cache holds.
    for (int i = 0; i < 12; ++i) add();
    EXPECT_EQ(mapLayerCacheSize(), 13u);
    EXPECT_EQ(mapLayer(g.c, g.th, {0, 0, w, w / kMapAspect}), kept) << "thirteen layers all stay";
    add();
    EXPECT_EQ(mapLayerCacheSize(), 1u);
    // Holding `kept` keeps the old layer alive, so its address cannot be reused and a different
    // pointer really means a new layer.
    EXPECT_NE(mapLayer(g.c, g.th, {0, 0, w, w / kMapAspect}), kept) << "the fourteenth emptied the cache";
}

TEST(MapLayer, LandDotsSitOnTheirMapWhereverItIs) {
    // Two maps of one size, one under a label: each gets its land at its own
    // place, not where the other's layer was drawn.
    Data d;
    MapPieceCanvas top("glass", 300, 200), low("glass", 300, 200);
    visMap(top.map(), top.th, d, {0, 0, 300, 113});
    // This map starts at y = 42, so the rows above 40 must stay empty; a layer reused from the
    // first map would put land there.
    visMap(low.map(), low.th, d, {0, 42, 300, 113});
    int above = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x) above += pixel(low.c, x, y).A != 0;
    EXPECT_EQ(above, 0);
    // The shift is a whole number of pixels, so the same dots get the same coverage and the counts
    // match exactly.
    EXPECT_EQ(drawnCount(*top.c.Img), drawnCount(*low.c.Img));
}

TEST(MapLayer, LandColourFollowsTheStyle) {
    struct Case {
        const char* style;
        bool tinted;  // the accent at 0.3 of its alpha, else white at 51
    } cases[] = {{"hud", true}, {"term", true}, {"glass", false}, {"synth", false}};
    for (const Case& k : cases) {
        MapPieceCanvas g(k.style, 400, 200);
        const auto layer = mapLayer(g.c, g.th, {0, 0, 360, 136});
        int maxA = 0;
        Px brightest;
        // Finds the most opaque pixel, which lies inside a dot; the soft edges have lower alpha
        // and would not show the full colour.
        for (size_t i = 0; i < layer->Img.Pix.size(); i += 4)
            if (layer->Img.Pix[i + 3] > maxA) {
                maxA = layer->Img.Pix[i + 3];
                brightest = {layer->Img.Pix[i], layer->Img.Pix[i + 1], layer->Img.Pix[i + 2], maxA};
            }
        const Color want = k.tinted ? Color{g.th.A.R, g.th.A.G, g.th.A.B, uint8_t(g.th.A.A * 0.3)}
                                    : Color{255, 255, 255, 51};
        EXPECT_EQ(maxA, want.A) << k.style << ": a dot's centre is fully covered";
        // The layer stores premultiplied colour, so the expected channel is colour times alpha
        // over 255, with 127 added to round. White at 51 gives 51. One step of difference is
        // allowed.
        EXPECT_NEAR(brightest.R, (want.R * want.A + 127) / 255, 1) << k.style;
        EXPECT_NEAR(brightest.B, (want.B * want.A + 127) / 255, 1) << k.style;
    }
}

TEST(MapLayer, CompositesOverThePanelAsPremultipliedOverDoes) {
    // visMap lays the layer on at its place; gfx's overPremul, given the
    // layer spread over a whole canvas, is the reference.
    for (const char* style : {"term", "glass"}) {
        MapPieceCanvas g(style, 400, 160, 1.5);
        for (size_t i = 0; i < g.c.Img->Pix.size(); i += 4) {
            // A background of varying translucency, with alpha between 60 and 248. Each colour
            // channel stays at or below its alpha, as premultiplied pixels require.
            const uint8_t a = uint8_t(60 + i % 190);
            g.c.Img->Pix[i] = uint8_t(a * 0.3);
            g.c.Img->Pix[i + 1] = uint8_t(a * 0.9);
            g.c.Img->Pix[i + 2] = uint8_t(a * (i % 7) / 7);
            g.c.Img->Pix[i + 3] = a;
        }
        // Copied before visMap runs, so both ways of compositing start from the same background.
        Image want = *g.c.Img;
        // The same rectangle that visMap gets below, so both place the map alike: 360 wide, 136
        // high, starting at y = 12.
        const Rect m = fitMap({20, 10, 360, 140});
        const auto layer = mapLayer(g.c, g.th, m);
        Image spread(want.W, want.H);
        // Copies the layer to its offset, skipping pixels off the canvas. The unsigned casts turn
        // negative coordinates into huge ones, so one comparison covers both edges.
        for (int y = 0; y < layer->Img.H; ++y)
            for (int x = 0; x < layer->Img.W; ++x)
                if (unsigned(layer->X + x) < unsigned(want.W) && unsigned(layer->Y + y) < unsigned(want.H))
                    std::memcpy(spread.at(layer->X + x, layer->Y + y), layer->Img.at(x, y), 4);
        overPremul(want, spread.Pix);

        // Only the land: no attribution, which needs fonts.
        g.c.F = nullptr;
        visMap(g.map(), g.th, Data{}, {20, 10, 360, 140});
        EXPECT_EQ(g.c.Img->Pix, want.Pix) << style;
    }
}

// The cache belongs to the thread that first used it, here the test's own;
// another thread gets an equal layer of its own and stores nothing.
TEST(MapLayer, AnotherThreadDrawsWithoutTheCache) {
    MapPieceCanvas g("hud", 400, 200, 1.25);
    const Rect map{3, 5, 250, 250 / kMapAspect};
    // Must come before the other thread starts: if this test runs alone, this first call is what
    // ties the cache to the test's thread.
    const auto mine = mapLayer(g.c, g.th, map);
    const size_t before = mapLayerCacheSize();

    std::shared_ptr<const MapLayer> theirs;
    // A value the cache cannot report, so the 0 expected below proves that the thread wrote it.
    size_t sizeThere = 99;
    // The join right after the start lets the results be read without a lock, and it keeps the
    // canvas from being used by two threads at once.
    std::thread([&] {
        theirs = mapLayer(g.c, g.th, map);
        sizeThere = mapLayerCacheSize();
    }).join();
    ASSERT_TRUE(theirs);
    // Equal pixels and offsets but a different object: the layer was drawn afresh, not taken from
    // this thread's cache.
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(theirs->Img.Pix, mine->Img.Pix);
    EXPECT_EQ(theirs->X, mine->X);
    EXPECT_EQ(theirs->Y, mine->Y);
    EXPECT_EQ(sizeThere, 0u);
    EXPECT_EQ(mapLayerCacheSize(), before);
    // The cached layer is still the same object, so the other thread's call did not replace or
    // drop it.
    EXPECT_EQ(mapLayer(g.c, g.th, map), mine);
}
