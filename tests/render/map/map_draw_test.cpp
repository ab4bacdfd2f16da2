// The map painter: which destinations get arcs, travelling dots and markers,
// how strongly, and what a canvas without an animation layer shows.
#include <gtest/gtest.h>

#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "map_fixture.h"
#include "render/map/map.h"

namespace {

// The map rectangle of these tests is exactly 360 × 136 units, so a place
// lands at (lon + 180, 80 − lat).
constexpr double MW = 360, MH = 136;

// Home gets a count of 0; the tests give counts to the destinations only.
Data homeIn(double lat, double lon) {
    Data d;
    d.Home = geoPlace(lat, lon, "Home", 0);
    return d;
}

}  // namespace

// With an animation layer, visMap records each arc in image pixels, that is map units times the
// canvas scale. The control point is the midpoint (130, 60) raised by 0.35 of the distance:
// hypot(100, 40) ≈ 107.7, so y ≈ 60 − 37.7 = 22.3 before scaling.
TEST(VisMap, ArcsRunFromHomeToEachPlaceInPixels) {
    MapPieceCanvas g("glass", MW, MH, 1.5, true);
    Data d = homeIn(0, 0);  // (180, 80)
    d.Dests = {geoPlace(40, -100, "Far", 10)};  // (80, 40)
    visMap(g.map(), g.th, d, {0, 0, MW, MH});
    ASSERT_EQ(g.anim->arcs.size(), 1u);
    const animArc& a = g.anim->arcs[0];
    const double dist = std::hypot(100, 40);
    EXPECT_DOUBLE_EQ(a.a.X, 180 * 1.5);
    EXPECT_DOUBLE_EQ(a.a.Y, 80 * 1.5);
    EXPECT_DOUBLE_EQ(a.b.X, 80 * 1.5);
    EXPECT_DOUBLE_EQ(a.b.Y, 40 * 1.5);
    EXPECT_NEAR(a.ctl.X, 130 * 1.5, 1e-9);
    EXPECT_NEAR(a.ctl.Y, (60 - 0.35 * dist) * 1.5, 1e-9);
    // The seed comes from the place's label, so a test can tell by it which arc belongs to which
    // place.
    EXPECT_DOUBLE_EQ(a.seed, seed("Far"));
    EXPECT_TRUE(g.anim->hasHome);
    EXPECT_DOUBLE_EQ(g.anim->home.X, 180 * 1.5);
    EXPECT_DOUBLE_EQ(g.anim->home.Y, 80 * 1.5);
    EXPECT_EQ(g.anim->col, g.th.A);
    EXPECT_DOUBLE_EQ(g.anim->s, 1.5);
}

// Probe is measured against Busy's 10. A count of 1 gives C = 0.1 and radius 1.5; a flag raises C
// to at least 0.6, giving 2.0, but leaves a C of 1 alone, so a busy flagged place stays at 2.4.
TEST(VisMap, IntensityFollowsTheCountAndFlagsLiftItToSixTenths) {
    // Dot radius (1.4 + C)·S with C = Count / the largest Count.
    struct Case {
        const char* name;
        int count;
        const char* flag;
        double radius;
    } cases[] = {
        {"the busiest", 10, "", 2.4},
        {"a tenth as busy", 1, "", 1.5},
        {"flagged, a tenth as busy", 1, "tracker", 2.0},
        {"flagged and busy", 10, "telemetry", 2.4},
    };
    for (const Case& k : cases) {
        MapPieceCanvas g("glass", MW, MH, 2, true);
        Data d = homeIn(0, 0);
        d.Dests = {geoPlace(40, -100, "Busy", 10), geoPlace(-30, 100, "Probe", k.count, k.flag, "x.example")};
        visMap(g.map(), g.th, d, {0, 0, MW, MH});
        ASSERT_EQ(g.anim->arcs.size(), 2u) << k.name;
        // Looks the arc up by seed, so the test does not depend on the order in which arcs are
        // recorded.
        const animArc& probe =
            g.anim->arcs[0].seed == seed("Probe") ? g.anim->arcs[0] : g.anim->arcs[1];
        // Doubled because the canvas scale is 2 and the layer stores pixels.
        EXPECT_NEAR(probe.r, k.radius * 2, 1e-9) << k.name;
    }
}

// The places land at (80, 40) and (280, 110). The cross is sampled 3 units off centre on the
// diagonal, where one of its strokes runs.
TEST(VisMap, WithoutHomeOnlyMarkersAreDrawn) {
    MapPieceCanvas g("glass", MW, MH, 1, true);
    Data d;
    d.Dests = {geoPlace(40, -100, "Plain", 3), geoPlace(-30, 100, "Flagged", 1, "tracker", "t.example")};
    visMap(g.map(), g.th, d, {0, 0, MW, MH});
    EXPECT_TRUE(g.anim->arcs.empty());
    EXPECT_FALSE(g.anim->hasHome);
    EXPECT_GT(g.at(80, 40).A, 200) << "the plain place's dot";
    EXPECT_GT(g.at(280 + 3, 110 + 3).A, 100) << "the flagged place's cross";
    EXPECT_EQ(g.at(130, 40).A, 0) << "no arc on the way to home's side";
}

TEST(VisMap, PlacesNextToHomeGetNoArc) {
    MapPieceCanvas g("glass", MW, MH, 1, true);
    Data d = homeIn(0, 0);
    // One degree is one unit here, so these lie 1.9 and 2.1 units from home, on either side of the
    // limit.
    d.Dests = {geoPlace(1.9, 0, "Two units away less a little", 3), geoPlace(2.1, 0, "Just past two", 3)};
    visMap(g.map(), g.th, d, {0, 0, MW, MH});
    ASSERT_EQ(g.anim->arcs.size(), 1u);
    EXPECT_DOUBLE_EQ(g.anim->arcs[0].seed, seed("Just past two"));
}

TEST(VisMap, UnlocatedPlacesAreLeftOffTheMap) {
    // A flagged address the database does not know arrives at 0, 0.
    Data with = homeIn(52, 5), without = homeIn(52, 5);
    with.Dests = {geoPlace(0, 0, "", 4, "telemetry", "t.example")};
    // Neither canvas has an animation layer, so an arc, dot or marker for the unlocated place
    // would go straight into the image and break the comparison.
    MapPieceCanvas a("glass", MW, MH), b("glass", MW, MH);
    visMap(a.map(), a.th, with, {0, 0, MW, MH});
    visMap(b.map(), b.th, without, {0, 0, MW, MH});
    EXPECT_EQ(a.c.Img->Pix, b.c.Img->Pix);
    EXPECT_EQ(geoListRows(with.Dests, 300, 68, false).size(), 1u) << "but it is listed";
}

TEST(VisMap, WithoutAnAnimationLayerTheDotsAreDrawnInPlace) {
    Data d = homeIn(0, 0);
    d.Dests = {geoPlace(40, -100, "Far", 10)};
    // Halfway along the arc, clear of the markers drawn after each dot.
    d.Anim = (2.5 - seed("Far")) / 0.35;
    MapPieceCanvas layered("glass", MW, MH, 1, true), still("glass", MW, MH);
    // Both canvases get the same data and time; only the layer pointer differs. The first image
    // therefore lacks the moving parts and serves as the base for Frame, whose result must match
    // what the second drew directly.
    visMap(layered.map(), layered.th, d, {0, 0, MW, MH});
    visMap(still.map(), still.th, d, {0, 0, MW, MH});
    ASSERT_EQ(layered.anim->arcs.size(), 1u);
    Image frame;
    layered.anim->Frame(*layered.c.Img, d.Anim, frame);
    const animArc& arc = layered.anim->arcs[0];
    // The curve at p = 0.5, where the weights of start, control and end are 0.25, 0.5 and 0.25.
    // Here x = 45 + 65 + 20 = 130 and y ≈ 20 + 11.2 + 10, so pixel (130, 41) is read.
    const int x = int(0.25 * arc.a.X + 0.5 * arc.ctl.X + 0.25 * arc.b.X);
    const int y = int(0.25 * arc.a.Y + 0.5 * arc.ctl.Y + 0.25 * arc.b.Y);
    const Px dot = pixel(*still.c.Img, x, y), under = pixel(*layered.c.Img, x, y);
    EXPECT_GT(dot.R + dot.G + dot.B, under.R + under.G + under.B + 150) << "a white dot on the arc";
    EXPECT_EQ(pixel(*still.c.Img, x, y), pixel(frame, x, y));
    // Home's pulse: phase frac(0.5 t) ≈ 0.146, radius 4 + 9 · 0.146 ≈ 5.3.
    const int ring = int(180 + 4 + 9 * (0.5 * d.Anim - std::floor(0.5 * d.Anim)));
    EXPECT_EQ(pixel(*still.c.Img, ring, 80), pixel(frame, ring, 80));
    EXPECT_NE(pixel(*still.c.Img, ring, 80), pixel(*layered.c.Img, ring, 80));
}

TEST(VisMap, StatusAndAttributionSitOnTheMapsBottomEdge) {
    Data d;
    d.GeoStatus = "locating you\u2026";
    MapPieceCanvas g("glass", MW, MH + 60), want("glass", MW, MH + 60);
    visMap(g.map(), g.th, d, {0, 30, MW, MH});  // centred: the map spans 30..166
    // The reference is the same map without a status, with the status text then added by hand 4
    // units from the map's left and bottom edges. Both runs draw the attribution, so it cancels
    // out.
    visMap(want.map(), want.th, Data{}, {0, 30, MW, MH});
    Text(want.c, want.th.FSub, d.GeoStatus, want.th.Text2, 0, 10, 4, 166 - 4, 0.4);
    EXPECT_EQ(g.c.Img->Pix, want.c.Img->Pix);
}
