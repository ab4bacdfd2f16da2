// Slider drags: what a drag to a fraction of the track stores.
#include <gtest/gtest.h>

#include <cmath>

#include "app/sliders.h"
#include "core/config.h"
#include "support/config_fixture.h"

// Each row names the field its slider writes, so one loop covers all of them. Fractions outside 0
// to 1 end at the nearer limit, and NaN gives 0 for the hue. Scale moves in steps of 0.05: 0.6 +
// 0.53 x 1.4 = 1.342 is stored as 1.35.
TEST(Sliders, SetStoresRoundedClampedValues) {
    struct Case {
        const char* id;
        double t;
        double Config::*field;
        double want;
    } cases[] = {
        {"s:hue", 0.5, &Config::Hue, 180},        {"s:hue", 0.1234, &Config::Hue, 44},   // 44.424
        {"s:hue", -3, &Config::Hue, 0},           {"s:hue", 7, &Config::Hue, 360},
        {"s:hue", std::nan(""), &Config::Hue, 0}, {"s:sat", 0.25, &Config::Sat, 0.25},
        {"s:panel", 1, &Config::PanelOpacity, 1}, {"s:shadow", 0.3, &Config::Shadow, 0.3},
        {"s:trans", 1, &Config::Opacity, 0.15},   {"s:trans", 0, &Config::Opacity, 1},
        {"s:scale", 0.5, &Config::Scale, 1.3},    {"s:scale", 0.51, &Config::Scale, 1.3},   // 1.314
        {"s:scale", 0.53, &Config::Scale, 1.35},  {"s:scale", 1, &Config::Scale, 2},
    };
    for (const Case& c : cases) {
        Config cfg = configWithoutPieces();
        SliderSet(cfg, nullptr, c.id, c.t);
        EXPECT_NEAR(cfg.*c.field, c.want, 1e-12) << c.id << " at " << c.t;
    }
}

TEST(Sliders, HueDragLeavesTheStyleColours) {
    Config cfg = configWithoutPieces();
    cfg.StyleColors = true;
    SliderSet(cfg, nullptr, "s:sat", 0.5);
    EXPECT_TRUE(cfg.StyleColors);
    // Only the hue slider turns the style's colours off; the saturation drag above must leave them
    // on.
    SliderSet(cfg, nullptr, "s:hue", 0.5);
    EXPECT_FALSE(cfg.StyleColors);
}

TEST(Sliders, PieceSlidersNeedAPiece) {
    Config cfg = configWithoutPieces();
    const Config before = cfg;
    // Without a piece these two must do nothing, rather than fall back on the global hue and
    // scale.
    SliderSet(cfg, nullptr, "s:phue", 0.5);
    SliderSet(cfg, nullptr, "s:psize", 0.9);
    EXPECT_EQ(cfg.Hue, before.Hue);
    EXPECT_EQ(cfg.Scale, before.Scale);

    PieceCfg p;
    p.Hue = -1;
    SliderSet(cfg, &p, "s:phue", 0.2501);  // 90.036
    EXPECT_EQ(p.Hue, 90);
    // The fractions invert size = 0.4 + 2.6 x t, so each row reads as the size aimed at: 2.37 goes
    // to the nearest step of 0.05, 2.35.
    struct Case {
        double t, want;
    } sizes[] = {
        {(1 - 0.4) / 2.6, 0},        // 100 %: the default size, stored as 0
        {(1.02 - 0.4) / 2.6, 0},     // rounds to 1.0 as well
        {(1.5 - 0.4) / 2.6, 1.5},
        {0, 0.4},
        {1, 3},
        {(2.37 - 0.4) / 2.6, 2.35},
    };
    for (const auto& c : sizes) {
        SliderSet(cfg, &p, "s:psize", c.t);
        EXPECT_NEAR(p.Size, c.want, 1e-12) << c.t;
    }
}

TEST(Sliders, SetRepairsTheConfiguration) {
    Config cfg = configWithoutPieces();
    // The drag is on another slider, so the 1 shows that the whole configuration is brought into
    // range, not just the field moved.
    cfg.Sat = 7;  // out of range before the drag
    SliderSet(cfg, nullptr, "s:panel", 0.5);
    EXPECT_EQ(cfg.Sat, 1);
}
