// Slider values: the range of each slider and the value it shows.
#include <gtest/gtest.h>

#include "core/config.h"
#include "support/config_fixture.h"
#include "core/styles.h"
#include "render/settings/sliders.h"

// Checks the slider table and the value a slider displays, without rendering anything. sliderRange
// looks up a slider's limits by id, and SliderGet derives the shown value from the configuration
// and an optional piece.
TEST(Sliders, RangesCoverEverySlider) {
    struct Case {
        const char* id;
        double min, max;
    } cases[] = {{"s:hue", 0, 360},    {"s:phue", 0, 360},    {"s:sat", 0, 1},      {"s:panel", 0, 1},
                 {"s:trans", 0, 0.85}, {"s:scale", 0.6, 2},   {"s:shadow", 0, 1},   {"s:psize", 0.4, 3}};
    // Comparing the counts makes a slider that is missing from this list fail the test.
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
    Config cfg = configWithoutPieces();
    cfg.Hue = 100;
    cfg.Style = "synth";  // own hue 322
    // The slider shows transparency, so an opacity of 0.4 reads as 1 - 0.4 = 0.6.
    cfg.Opacity = 0.4;
    PieceCfg own, inherit, styled;
    own.Hue = 50;
    inherit.Hue = -1;
    // A hue of -1 inherits. With style colours on, the piece's own style wins (192), then the
    // window's style (322); with them off, the configured hue of 100 applies.
    styled.Hue = -1;
    styled.Style = "gauge";  // own hue 192
    PieceCfg zoomed, huge;
    zoomed.Size = 1.5;
    // Above the range, so the slider shows its maximum of 3.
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
    // An unknown style falls back to the first entry of the style table.
    cfg.Style = "unknown";
    cfg.StyleColors = true;
    EXPECT_EQ(SliderGet(cfg, nullptr, "s:hue"), Styles()[0].Hue);
}
