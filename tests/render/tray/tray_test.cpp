// The tray icon's picture, its conversion for the icon API, and the tip.
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/data.h"
#include "gfx/color/color_ops.h"
#include "gfx/fonts_fixture.h"
#include "gfx/pixels.h"
#include "render/settings/settings_theme.h"
#include "render/tray/tray_icon.h"
#include "render/tray/tray_tip.h"

TEST(TrayIcon, SizeFollowsTheSmallIconMetricAndDpi) {
    struct Case {
        int metric;
        unsigned dpi;
        int want;
    } cases[] = {{16, 96, 16}, {16, 144, 24}, {16, 480, 64}, {20, 120, 25}, {8, 96, 16}, {0, 192, 32}, {64, 96, 64}};
    for (const Case& c : cases) EXPECT_EQ(IconPx(c.metric, c.dpi), c.want) << c.metric << " @ " << c.dpi;
}

TEST(TrayIcon, PictureAtEachSize) {
    Config cfg;
    cfg.StyleColors = false;
    cfg.Hue = 200;
    const Theme th = uiTheme(cfg);
    for (int px : {16, 24, 64}) {
        std::shared_ptr<Image> img = RenderIcon(testFonts(), px, th);
        ASSERT_EQ(img->W, px);
        ASSERT_EQ(img->H, px);
        const double s = px / 32.0;
        // Outside the tile's rounded corner.
        EXPECT_EQ(pixel(*img, 0, 0), clear) << px;
        // The tile just inside its left edge, halfway down: the gradient's colour.
        const int row = px / 2;
        const Color tile = HSL(255, th.Hue, 0.35 * th.Sat, 0.17 - 0.08 * row / px);
        EXPECT_EQ(pixel(*img, int(2 * s), row), (Px{tile.R, tile.G, tile.B, 255})) << px;
        // The middle of the tallest bar (the fourth, 6.5 + 15.6 .. + 3.6, up from 26). At 16
        // pixels the bars are under two pixels wide and no pixel lies wholly inside one.
        const Px bar = pixel(*img, int(23.9 * s), int(20 * s));
        if (px > 16) EXPECT_EQ(bar, (Px{th.Accent.R, th.Accent.G, th.Accent.B, 255})) << px;
        else EXPECT_GT(bar.B, tile.B + 100);
        // Above the shortest bar (the first: 8.4 high) there is only the tile.
        EXPECT_EQ(pixel(*img, int(8.3 * s), int(12 * s)).A, 255);
        EXPECT_NE(pixel(*img, int(8.3 * s), int(12 * s)), (Px{th.Accent.R, th.Accent.G, th.Accent.B, 255}));
    }
}

TEST(TrayIcon, StraightAlphaInBGRAOrder) {
    Image img(5, 1);
    const uint8_t premul[5][4] = {{100, 50, 0, 128}, {0, 0, 0, 0}, {10, 20, 30, 255}, {9, 9, 9, 3}, {200, 0, 0, 100}};
    for (int i = 0; i < 5; ++i) std::copy(premul[i], premul[i] + 4, img.at(i, 0));
    const std::vector<uint8_t> want = {
        0,   99,  199, 128,  // 50·255/128 = 99.6 and 100·255/128 = 199.2, truncated
        0,   0,   0,   0,    // transparent
        30,  20,  10,  255,  // opaque: unchanged, reordered
        255, 255, 255, 3,    // 9·255/3 = 765: limited to 255
        0,   0,   255, 100,  // 200 > 100: limited to 255
    };
    EXPECT_EQ(StraightBGRA(img), want);
}

namespace {

std::u16string tip(bool bits, const sample& s, int flagged) {
    Config cfg;
    cfg.NetBits = bits;
    return TrayTip(cfg, s, flagged);
}

}  // namespace

TEST(TrayTip, NoReadingShowsDashes) {
    EXPECT_EQ(tip(true, sample{}, 0), u"Pelmar\nCPU \u2013 \u00b7 RAM \u2013 \u00b7 GPU \u2013\n\u2193 \u2013   \u2191 \u2013 ");
}

TEST(TrayTip, ReadingsAndFlaggedConnections) {
    sample s;
    s.CPU = 7.4;
    s.RAM = 62.5;  // printed as "%.0f": halves to even
    s.GPU = 0;
    s.Down = 0;
    s.Up = 0;
    EXPECT_EQ(tip(false, s, 3), u"Pelmar\nCPU 7% \u00b7 RAM 62% \u00b7 GPU 0%\n\u2193 0 B/s  \u2191 0 B/s\n3 flagged connections");
    EXPECT_EQ(tip(true, s, 0), u"Pelmar\nCPU 7% \u00b7 RAM 62% \u00b7 GPU 0%\n\u2193 0 b/s  \u2191 0 b/s");
    EXPECT_EQ(tip(true, s, -2), tip(true, s, 0));
}

TEST(TrayTip, CutAt126Units) {
    sample s;
    s.CPU = 1e100;  // a hundred-digit percentage
    const std::u16string t = tip(true, s, 12);
    ASSERT_EQ(t.size(), kTipUnits);
    EXPECT_EQ(t.substr(0, 12), u"Pelmar\nCPU 1");
    // A tip that fits is kept whole.
    s.CPU = 1e20;
    EXPECT_LT(tip(true, s, 12).size(), kTipUnits);
    EXPECT_TRUE(tip(true, s, 12).ends_with(u"\n12 flagged connections"));
}
