// The animation layer: seeds, circles, frames, and how RenderPiece hands
// the layer out.
#include <gtest/gtest.h>

#include <numbers>

#include "map_fixture.h"
#include "render/piece/piece.h"

// Pins the animation helpers to hand-computed numbers, then follows the layer from its drawing to
// its hand-out. A GeoAnim holds arcs and a home point; Frame fills the caller's image with the
// still base plus the dots and pulse for time t, leaving the base untouched. The last test checks
// the other end: RenderPiece returns such a layer for map pieces when animate is set, and
// otherwise draws the moving parts into the piece's own image.
TEST(GeoAnimSeed, IsTheFnv1aHashModuloAThousand) {
    struct Case {
        const char* text;
        double want;
    } cases[] = {
        {"", 0.261},  // the offset basis 2166136261
        {"a", 0.22},  // 0xE40C292C = 3826002220
        {"Far", 0.998},
    };
    for (const Case& k : cases) EXPECT_DOUBLE_EQ(seed(k.text), k.want) << k.text;
}

TEST(GeoAnimCircle, ClosesOnItsFirstPoint) {
    // The stale point must vanish: circleBase replaces the contents rather than appending.
    std::vector<P> pts = {{99, 99}};
    circleBase(pts, 4, 10, 20, 5);
    ASSERT_EQ(pts.size(), 5u);
    const P want[] = {{15, 20}, {10, 25}, {5, 20}, {10, 15}, {15, 20}};
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].X, want[i].X, 1e-12) << i;
        EXPECT_NEAR(pts[i].Y, want[i].Y, 1e-12) << i;
    }
    // Exact equality, unlike the 1e-12 allowed above: four steps give five points, and the last
    // must equal the first to the bit so the outline closes.
    EXPECT_EQ(pts[4].X, pts[0].X);
    EXPECT_EQ(pts[4].Y, pts[0].Y);
    circleBase(pts, 0, 10, 20, 5);
    EXPECT_TRUE(pts.empty());
}

namespace {

// A grey still image with one arc across it.
struct Still {
    Image base{200, 100};
    GeoAnim anim;
    Still() {
        for (size_t i = 0; i < base.Pix.size(); i += 4) {
            base.Pix[i] = base.Pix[i + 1] = base.Pix[i + 2] = 40;
            base.Pix[i + 3] = 255;
        }
        // Endpoints, control point, dot radius 3 and seed 0.25. The dot's place is p = frac(seed +
        // 0.35·t), so the seed alone puts it a quarter of the way along at t = 0.
        anim.arcs.push_back({{20, 80}, {100, 0}, {180, 80}, 3, 0.25});
    }
};

}  // namespace

TEST(GeoAnimFrame, DrawsEachDotOnItsCurveAndLeavesTheBaseAlone) {
    Still s;
    const Image before = s.base;
    struct Case {
        double t;
        P at;  // (1 − p)²·a + 2p(1 − p)·ctl + p²·b
    } cases[] = {
        {0, {60, 50}},                       // p = 0.25
        {0.25 / 0.35, {100, 40}},            // p = 0.5
        {(1 + 0.5) / 0.35, {140, 50}},       // p = 0.75, a lap later
    };
    Image frame;  // reused, as the animation timer reuses it
    for (const Case& k : cases) {
        s.anim.Frame(s.base, k.t, frame);
        EXPECT_EQ(s.base.Pix, before.Pix);
        ASSERT_EQ(frame.W, 200);
        ASSERT_EQ(frame.H, 100);
        const Px centre = pixel(frame, int(k.at.X), int(k.at.Y));
        EXPECT_GT(centre.R, 200) << k.t;
        // The halo reaches 2.2 · 3 = 6.6 pixels; beyond it the base shows.
        EXPECT_EQ(pixel(frame, int(k.at.X) + 9, int(k.at.Y)), pixel(s.base, 0, 0)) << k.t;
        // Counts bytes, not pixels, hence the factor 4 in the bound. The frame is reused, so dots
        // left over from earlier times would add to the count.
        int changed = 0;
        for (size_t i = 0; i < frame.Pix.size(); ++i) changed += frame.Pix[i] != s.base.Pix[i];
        EXPECT_GT(changed, 0);
        EXPECT_LT(changed, 4 * 15 * 15) << "only the dot's box";
    }
}

TEST(GeoAnimFrame, HomePulsesOutwardsEveryTwoSeconds) {
    Still s;
    s.anim.arcs.clear();
    s.anim.hasHome = true;
    s.anim.home = {100, 50};
    s.anim.col = {255, 0, 0, 255};
    s.anim.s = 2;
    // Radius (4 + 9p)·s with p = frac(t / 2), fading as it grows.
    struct Case {
        // At t = 2.5 the phase is frac(1.25) = 0.25, so the radius is (4 + 2.25)·2 = 12.5.
        double t, radius;
    } cases[] = {{0, 8}, {1, 17}, {2.5, 12.5}};
    Image frame;
    for (const Case& k : cases) {
        s.anim.Frame(s.base, k.t, frame);
        const Px on = pixel(frame, int(100 + k.radius), 50);
        EXPECT_GT(on.R, 40) << k.t;
        // The pulse is a ring, not a disc: its centre keeps the base's grey, as does a point 4
        // pixels outside it.
        EXPECT_EQ(pixel(frame, 100, 50), pixel(s.base, 0, 0)) << k.t;
        EXPECT_EQ(pixel(frame, int(100 + k.radius + 4), 50), pixel(s.base, 0, 0)) << k.t;
    }
    // With no arcs and no home, the frame must equal the base, which also shows that the previous
    // ring was wiped.
    s.anim.hasHome = false;
    s.anim.Frame(s.base, 0, frame);
    EXPECT_EQ(frame.Pix, s.base.Pix);
}

namespace {

PieceCfg mapPiece(std::string style) {
    PieceCfg p;
    p.ID = 1;
    p.Source = "geo";
    p.Parts = {"label", "value", "graph"};
    p.Style = std::move(style);
    p.Hue = -1;
    return p;
}

// Holds three destinations; the third sits at 0, 0 without a label and gets no arc, which is why
// the test below expects two.
Data twoPlaces() {
    Data d;
    d.Home = geoPlace(52.4, 4.9, "Amsterdam", 0);
    d.Dests = {geoPlace(40.7, -74, "New York", 5), geoPlace(1.35, 103.8, "Singapore", 2),
               geoPlace(0, 0, "", 1, "tracker", "t.example")};
    d.Anim = 3.25;
    return d;
}

}  // namespace

TEST(GeoAnimRender, MapPiecesHandOutTheirLayerWhenAsked) {
    const Data d = twoPlaces();
    for (const char* style : {"hud", "glass", "term", "minimal"}) {
        RenderOpts o;
        o.defaultStyle = "hud";
        o.scale = 1.25;
        o.animate = true;
        const PieceOut layered = RenderPiece(mapPiece(style), d, testFonts(), o);
        ASSERT_TRUE(layered.Anim) << style;
        EXPECT_EQ(layered.Anim->arcs.size(), 2u) << style << ": the unlocated place has no arc";
        EXPECT_TRUE(layered.Anim->hasHome) << style;
        EXPECT_DOUBLE_EQ(layered.Anim->s, 1.25) << style;

        o.animate = false;
        const PieceOut still = RenderPiece(mapPiece(style), d, testFonts(), o);
        EXPECT_FALSE(still.Anim) << style;
        // The still piece has its dots and home pulse drawn in.
        EXPECT_NE(still.Img->Pix, layered.Img->Pix) << style;
    }
    RenderOpts o;
    o.defaultStyle = "hud";
    o.animate = true;
    PieceCfg cpu = mapPiece("hud");
    cpu.Source = "cpu";
    EXPECT_FALSE(RenderPiece(cpu, d, testFonts(), o).Anim) << "only maps have a layer";
}
