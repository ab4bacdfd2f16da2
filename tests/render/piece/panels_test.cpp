// Pixel probes of every style's panel.
#include <gtest/gtest.h>

#include <functional>

#include "gfx/color/color_ops.h"
#include "render/faces_fixture.h"
#include "render/piece/faces.h"
#include "render/piece/painters.h"

namespace {

// At scale 1 a unit is a pixel, so a coordinate ending in .5 is a pixel's centre.
constexpr double W = 200, H = 100;

// The expected pixel is a function because its colours depend on the theme, which exists only once
// the test has made its canvas. The layers given to stack run from the bottom up.
struct Probe {
    const char* name;
    const char* style;
    double x, y;  // logical point
    std::function<Px(const PTheme&)> want;
};

// At panel 0.55, locked: the effective opacity e is 0.55.
const Probe probes[] = {
    // hud: the body fades across the width, alpha trunc((1 − 0.35·px/W)·255·0.75e).
    {"hud body at the left edge", "hud", 0.5, 11.5,
     [](const PTheme& t) { return stack({HSL(105, t.Hue, 0.6, 0.04)}); }},
    {"hud scan line over the faded body", "hud", 50.5, 7.5,
     [](const PTheme& t) { return stack({HSL(95, t.Hue, 0.6, 0.04), Color{t.A.R, t.A.G, t.A.B, 7}}); }},
    {"hud tab", "hud", 5.5, H - 2.5, [](const PTheme& t) { return stack({t.A}); }},
    {"hud bottom line", "hud", 100.5, H - 0.5,
     [](const PTheme& t) { return stack({HSL(86, t.Hue, 0.6, 0.04), lerpA(t.A, 0.55)}); }},
    {"hud corner mark", "hud", W - 1.5, H - 5.5,
     [](const PTheme& t) { return stack({HSL(68, t.Hue, 0.6, 0.04), lerpA(t.A, 0.7)}); }},
    // term: a flat body and a faint accent rim.
    {"term body", "term", 100.5, 50.5, [](const PTheme& t) { return stack({HSL(140, t.Hue, 0.5, 0.035)}); }},
    {"term rim", "term", 100.5, 0.5,
     [](const PTheme& t) { return stack({HSL(140, t.Hue, 0.5, 0.035), lerpA(t.A, 0.18)}); }},
    // gauge: a bezel graded top to bottom, a face graded from (W/2, 0.35H).
    {"gauge bezel half way down", "gauge", 1.5, 50.5,
     [](const PTheme& t) {
         // Gradients are sampled at the pixel row over the height: y 50.5 lies in row 50 of 100,
         // so the fraction is 0.5, not 0.505.
         return stack({mix(HSL(255, t.Hue, 0.06, 0.34), HSL(255, t.Hue, 0.06, 0.1), 180, 0.5)});
     }},
    {"gauge face at its gradient's centre", "gauge", 100.5, 35.5,
     [](const PTheme& t) {
         // The face is translucent, so the bezel's colour at row 35 still shows through. At its
         // gradient's centre the face has its first colour and needs no mix.
         return stack({mix(HSL(255, t.Hue, 0.06, 0.34), HSL(255, t.Hue, 0.06, 0.1), 180, 0.35),
                       HSL(186, t.Hue, 0.12, 0.085)});
     }},
    // glass: the settings panel's gradient with a one-pixel border.
    {"glass body half way down", "glass", 100.5, 50.5,
     [](const PTheme& t) {
         // Both ends share alpha 140, which is 255 · 0.55 = 140.25 cut to a whole number, so only
         // the colour channels are interpolated.
         const Color top = HSL(140, t.Hue, 0.28 * t.Sat, 0.115), bottom = HSL(140, t.Hue, 0.3 * t.Sat, 0.055);
         // The cast truncates: ends of 10 and 5 give 7.5, stored as 7. Rounding here could put the
         // expected pixel a level off.
         auto ch = [](uint8_t a, uint8_t b) { return uint8_t(b * 0.5 + a * 0.5); };
         return stack({Color{ch(top.R, bottom.R), ch(top.G, bottom.G), ch(top.B, bottom.B), 140}});
     }},
    {"glass border", "glass", 100.5, 0.5,
     [](const PTheme& t) { return stack({HSL(140, t.Hue, 0.28 * t.Sat, 0.115), Color{255, 255, 255, 22}}); }},
    {"minimal shade", "minimal", 100.5, 50.5, [](const PTheme&) { return stack({Color{0, 0, 0, 25}}); }},
    // liberty: a plate with cut corners, a dot texture, an accent bar and a
    // hatched ink stripe.
    {"liberty plate between dots", "liberty", 100.5, 50.5,
     [](const PTheme& t) { return stack({HSL(131, t.Hue, 0.06, 0.085)}); }},
    {"liberty plate dot (column + row a multiple of 4)", "liberty", 100.5, 52.5,
     [](const PTheme& t) { return stack({HSL(131, t.Hue, 0.06, 0.085), Color{255, 255, 255, 4}}); }},
    {"liberty cut corner", "liberty", W - 1.5, 1.5, [](const PTheme&) { return clear; }},
    {"liberty accent bar", "liberty", 1.5, 50.5, [](const PTheme& t) { return stack({t.A}); }},
    {"liberty stripe between hatch lines", "liberty", 23.5, H - 4.5,
     [](const PTheme&) { return stack({libertyInk}); }},
    // blueprint: paper, a grid every 8 with every fifth line stronger, frames.
    {"blueprint paper", "blueprint", 100.5, 50.5,
     [](const PTheme& t) { return stack({HSL(174, t.Hue, t.Sat * 0.62 / 0.75, 0.31)}); }},
    {"blueprint major grid line", "blueprint", 40.5, 50.5,
     [](const PTheme& t) { return stack({HSL(174, t.Hue, t.Sat * 0.62 / 0.75, 0.31), Color{255, 255, 255, 20}}); }},
    {"blueprint minor grid line", "blueprint", 48.5, 50.5,
     [](const PTheme& t) { return stack({HSL(174, t.Hue, t.Sat * 0.62 / 0.75, 0.31), Color{255, 255, 255, 9}}); }},
    {"blueprint outer frame", "blueprint", 100.5, 0.5,
     [](const PTheme& t) { return stack({HSL(174, t.Hue, t.Sat * 0.62 / 0.75, 0.31), White(0.85)}); }},
    // synth: a night gradient, a banded sun, a rim.
    {"synth sky", "synth", 30.5, 30.5,
     [](const PTheme& t) {
         // This point is well to the left of the sun, so the sky is the only layer; row 30 gives
         // 0.3.
         return stack({mix(HSL(255, t.Hue - 60, 0.65, 0.12), HSL(255, t.Hue - 30, 0.75, 0.05), 140, 0.3)});
     }},
    {"synth sun above its bands", "synth", 170.5, 50.5,
     [](const PTheme& t) {
         // The sun has its own gradient, 16 rows long from row 44: row 50 gives 6 / 16, while the
         // sky beneath it uses 50 / 100.
         return stack({mix(HSL(255, t.Hue - 60, 0.65, 0.12), HSL(255, t.Hue - 30, 0.75, 0.05), 140, 0.5),
                       mix(HSL(255, 48, 1, 0.62), HSL(255, t.Hue, 1, 0.6), 61, 6.0 / 16)});
     }},
    {"synth sun cut by a band", "synth", 170.5, 57.5,
     [](const PTheme& t) {
         // A band shows the bare sky. Row 57 is cut, and one row further down the sun is back at
         // (58 − 44) / 16.
         return stack({mix(HSL(255, t.Hue - 60, 0.65, 0.12), HSL(255, t.Hue - 30, 0.75, 0.05), 140, 0.57)});
     }},
    {"synth sun between bands", "synth", 170.5, 58.5,
     [](const PTheme& t) {
         return stack({mix(HSL(255, t.Hue - 60, 0.65, 0.12), HSL(255, t.Hue - 30, 0.75, 0.05), 140, 0.58),
                       mix(HSL(255, 48, 1, 0.62), HSL(255, t.Hue, 1, 0.6), 61, 14.0 / 16)});
     }},
    {"synth rim", "synth", 100.5, 0.5,
     [](const PTheme& t) {
         // Row 0 has the sky's first colour unmixed, with the rim blended over it.
         return stack({mix(HSL(255, t.Hue - 60, 0.65, 0.12), HSL(255, t.Hue - 30, 0.75, 0.05), 140, 0),
                       lerpA(t.A, 0.45)});
     }},
};

// Pixels are compared exactly, so even a change in rounding fails. Each probe gets a new canvas,
// since translucent layers drawn twice on one would add up.
TEST(Panel, ProbesOfEveryStyle) {
    for (const Probe& p : probes) {
        FaceCanvas f(p.style, W, H);
        drawPanel(f.c, f.th, W, H);
        EXPECT_EQ(f.at(p.x, p.y), p.want(f.th)) << p.name;
    }
}

// The probes take logical points, so the same coordinates hold at scale 2: x 1.5 falls on pixel 3,
// inside the bar.
TEST(Panel, ScalesWithTheCanvas) {
    FaceCanvas f("liberty", W, H, 2);
    drawPanel(f.c, f.th, W, H);
    EXPECT_EQ(f.at(1.5, 50.5), stack({f.th.A})) << "accent bar, now 6 pixels wide";
    EXPECT_EQ(f.at(W - 1.5, 1.5), clear) << "cut corner";
}

// A layered window passes clicks through pixels of alpha 0: a locked piece
// at opacity 0 must leave them all clear, an unlocked one must leave none.
TEST(Panel, OpacityZeroIsClickThroughOnlyWhileLocked) {
    for (const char* style : {"minimal", "glass"}) {
        // The arguments after the size are scale, panel opacity and whether the piece is
        // interactive; false means locked.
        FaceCanvas locked(style, W, H, 1, 0, false);
        drawPanel(locked.c, locked.th, W, H);
        EXPECT_EQ(drawnCount(locked.img()), 0) << style;

        FaceCanvas open(style, W, H, 1, 0, true);
        drawPanel(open.c, open.th, W, H);
        // The centre and three edges must all have alpha 3 of 255, hardly visible but enough to
        // catch clicks.
        for (auto [x, y] : {std::pair{100.5, 50.5}, {100.5, 0.5}, {0.5, 50.5}, {W - 0.5, H - 50.5}})
            EXPECT_EQ(open.at(x, y).A, 3) << style << " at " << x << ", " << y;
    }
}

// The probes here ask only for an alpha above 0, because the styles do not share one lowest value.
TEST(Panel, EveryStyleKeepsAnInteractivePieceClickable) {
    for (const std::string& style : styleIDs()) {
        FaceCanvas f(style, W, H, 1, 0, true);
        drawPanel(f.c, f.th, W, H);
        // The hud body fades to the right, to alpha 1 at its far edge.
        for (auto [x, y] : {std::pair{0.5, 50.5}, {100.5, 50.5}, {W - 0.5, 50.5}, {100.5, 0.5}})
            EXPECT_GT(f.at(x, y).A, 0) << style << " at " << x << ", " << y;
    }
}

TEST(Panel, SyntheticSceneryOnlyAboveMinimalOpacity) {
    FaceCanvas faint("synth", W, H, 1, 0.05);
    drawPanel(faint.c, faint.th, W, H);
    // Opacity 0.05 gives alpha 255 · 0.05 = 12.75, cut to 12. The point probed is one where the
    // sun shows at 0.55, so a bare sky there means that the sun was left out.
    const Color sky = mix(HSL(255, faint.th.Hue - 60, 0.65, 0.12), HSL(255, faint.th.Hue - 30, 0.75, 0.05), 12, 0.5);
    EXPECT_EQ(faint.at(170.5, 50.5), stack({sky})) << "no sun at panel 0.05";
}

TEST(Panel, LibertySerialFollowsTheHue) {
    struct Case {
        double hue;
        const char* want;
    } cases[] = {{0, "LBT-A7"}, {53, "LBT-B7"}, {25.9, "LBT-Z7"}, {26, "LBT-A7"}, {359, "LBT-V7"}};
    for (const Case& k : cases) EXPECT_EQ(serial(k.hue), k.want) << k.hue;
}

TEST(Panel, TinyAndHugeSizesDraw) {
    for (const std::string& style : styleIDs()) {
        for (auto [w, h] : {std::pair{70.0, 36.0}, {3000.0, 2000.0}, {1.0, 1.0}}) {
            FaceCanvas f(style, w, h);
            drawPanel(f.c, f.th, w, h);
            // At 1 × 1 it is enough that drawing returns; whether it leaves any ink is not asked.
            if (w > 1) {
                EXPECT_GT(drawnCount(f.img()), 0) << style << " " << w;
            }
        }
    }
}

}  // namespace
