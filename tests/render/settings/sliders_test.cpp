// Slider values: what each slider shows and what a drag to a fraction stores.
#include <gtest/gtest.h>

#include <cmath>

#include "core/config.h"
#include "core/styles.h"
#include "render/settings/sliders.h"

namespace {

Config base() {
    Config cfg;
    cfg.Pieces.emplace();  // no default pieces: the tests bring their own
    cfg.Sanitize();
    return cfg;
}

}  // namespace

TEST(Sliders, RangesCoverEverySlider) {
    struct Case {
        const char* id;
        double min, max;
    } cases[] = {{"s:hue", 0, 360},    {"s:phue", 0, 360},    {"s:sat", 0, 1},      {"s:panel", 0, 1},
                 {"s:trans", 0, 0.85}, {"s:scale", 0.6, 2},   {"s:shadow", 0, 1},   {"s:psize", 0.4, 3}};
    ASSERT_EQ(SliderRanges().size(), std::size(cases));
    for (const Case& c : cases) {
        const SliderRange* r = sliderRange(c.id);
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(r->Min, c.min) << c.id;
        EXPECT_EQ(r->Max, c.max) << c.id;
    }
    EXPECT_EQ(sliderRange("s:nope"), nullptr);
}

TEST(Sliders, GetShowsTheEffectiveValue) {
    Config cfg = base();
    cfg.Hue = 100;
    cfg.Style = "synth";  // own hue 322
    cfg.Opacity = 0.4;
    PieceCfg own, inherit, styled;
    own.Hue = 50;
    inherit.Hue = -1;
    styled.Hue = -1;
    styled.Style = "gauge";  // own hue 192
    PieceCfg zoomed, huge;
    zoomed.Size = 1.5;
    huge.Size = 5;
    struct Case {
        bool styleColors;
        const PieceCfg* piece;
        const char* id;
        double want;
    } cases[] = {
        {true, nullptr, "s:hue", 322},    {false, nullptr, "s:hue", 100},  {false, nullptr, "s:trans", 0.6},
        {true, &own, "s:phue", 50},       {true, &inherit, "s:phue", 322}, {true, &styled, "s:phue", 192},
        {false, &styled, "s:phue", 100},  {true, nullptr, "s:phue", 100},  {true, nullptr, "s:psize", 1},
        {true, &inherit, "s:psize", 1},   {true, &zoomed, "s:psize", 1.5}, {true, &huge, "s:psize", 3},
        {true, nullptr, "s:other", 0},
    };
    for (const Case& c : cases) {
        cfg.StyleColors = c.styleColors;
        EXPECT_DOUBLE_EQ(SliderGet(cfg, c.piece, c.id), c.want) << c.id << " " << c.styleColors;
    }
    cfg.Style = "unknown";
    cfg.StyleColors = true;
    EXPECT_EQ(SliderGet(cfg, nullptr, "s:hue"), Styles()[0].Hue);
}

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
        Config cfg = base();
        SliderSet(cfg, nullptr, c.id, c.t);
        EXPECT_NEAR(cfg.*c.field, c.want, 1e-12) << c.id << " at " << c.t;
    }
}

TEST(Sliders, HueDragLeavesTheStyleColours) {
    Config cfg = base();
    cfg.StyleColors = true;
    SliderSet(cfg, nullptr, "s:sat", 0.5);
    EXPECT_TRUE(cfg.StyleColors);
    SliderSet(cfg, nullptr, "s:hue", 0.5);
    EXPECT_FALSE(cfg.StyleColors);
}

TEST(Sliders, PieceSlidersNeedAPiece) {
    Config cfg = base();
    const Config before = cfg;
    SliderSet(cfg, nullptr, "s:phue", 0.5);
    SliderSet(cfg, nullptr, "s:psize", 0.9);
    EXPECT_EQ(cfg.Hue, before.Hue);
    EXPECT_EQ(cfg.Scale, before.Scale);

    PieceCfg p;
    p.Hue = -1;
    SliderSet(cfg, &p, "s:phue", 0.2501);  // 90.036
    EXPECT_EQ(p.Hue, 90);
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
    Config cfg = base();
    cfg.Sat = 7;  // out of range before the drag
    SliderSet(cfg, nullptr, "s:panel", 0.5);
    EXPECT_EQ(cfg.Sat, 1);
}
