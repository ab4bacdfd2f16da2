// The window frame and the geometry of the controls: tabs, close button,
// chip rows, buttons, sliders, and hit boxes at other scales.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/color/color_ops.h"
#include "gfx/color/theme.h"
#include "gfx/pixels.h"
#include "settings_fixture.h"

// Renders the settings window into memory and compares the returned hit boxes and pixels with the
// layout's numbers. A test builds a configuration and a UIState, passes both to render, then looks
// hits up by id or reads pixels from the image. At scale 1 the window is 440 wide with its content
// between 20 and 420. Vertical positions are mostly checked as distances from one control to the
// next, so a changed height or gap shows up in the control below it. Widths of text-sized controls
// are measured with the fixture's fonts rather than written down.
TEST(SettingsFrame, TabsFollowTheirTitles) {
    const SettingsOut out = render(defaultConfig(), onTab(0));
    double x = 20;
    const char* titles[] = {"LOOK", "WIDGET", "ADD", "SYSTEM", "UPDATES"};
    for (int i = 0; i < 5; ++i) {
        const double tw = measured(testFonts().Semi, titles[i], 11, 1.4) + 26;
        const Hit h = hitOf(out, "tab:" + std::to_string(i));
        EXPECT_DOUBLE_EQ(h.X0, x) << i;
        EXPECT_DOUBLE_EQ(h.X1, x + tw + 6) << i;
        EXPECT_EQ(h.Y0, 52);
        EXPECT_EQ(h.Y1, 76);
        // A hit box ends 6 past the padded title and the next tab starts 10 past it, which leaves
        // 4 units between neighbouring boxes.
        x += tw + 10;
    }
    // Taking these two by position also pins their order. The drag area ends at 392, 4 short of
    // the close box, so the two do not overlap.
    const Hit drag = out.Hits.front(), close = out.Hits[1];
    EXPECT_EQ(drag.ID, "drag");
    EXPECT_EQ((std::array{drag.X0, drag.Y0, drag.X1, drag.Y1}), (std::array{0.0, 0.0, 392.0, 50.0}));
    EXPECT_EQ((std::array{close.X0, close.Y0, close.X1, close.Y1}), (std::array{396.0, 12.0, 428.0, 44.0}));
}

TEST(SettingsFrame, OnlyTheCloseButtonLightsUpInTheTitleBar) {
    const Config cfg = defaultConfig();
    UIState st = onTab(0);
    const SettingsOut plain = render(cfg, st);
    st.Hover = "drag";
    // Whole pixel buffers are compared, so a hover effect anywhere in the window would fail here.
    EXPECT_EQ(render(cfg, st).Img->Pix, plain.Img->Pix);
    st.Hover = "close";
    const SettingsOut hot = render(cfg, st);
    // Inside the disc, clear of the cross.
    EXPECT_NE(pixel(*hot.Img, 401, 28), pixel(*plain.Img, 401, 28));
    // Column 380 lies in the drag area, outside the close box that starts at 396.
    EXPECT_EQ(pixel(*hot.Img, 380, 28), pixel(*plain.Img, 380, 28));
}

TEST(SettingsFrame, ChipRowsWrapAt420) {
    // Eight style chips do not fit one row.
    const SettingsOut out = render(defaultConfig(), onTab(0));
    std::vector<Hit> chips;
    for (const Hit& h : out.Hits)
        if (h.ID.starts_with("style:")) chips.push_back(h);
    // The count is fixed at eight, so a new style has to be reflected here.
    ASSERT_EQ(chips.size(), 8u);
    const double firstRow = chips.front().Y0;
    int rows = 1;
    for (size_t i = 0; i < chips.size(); ++i) {
        EXPECT_LE(chips[i].X1, 420);
        if (i == 0) continue;
        // Equal Y0 means the same row, where chips are 7 apart; otherwise a new row starts 34
        // lower at the left edge.
        if (chips[i].Y0 == chips[i - 1].Y0) {
            EXPECT_DOUBLE_EQ(chips[i].X0, chips[i - 1].X1 + 7);
        } else {
            ++rows;
            EXPECT_EQ(chips[i].Y0, chips[i - 1].Y0 + 34);
            EXPECT_EQ(chips[i].X0, 20);
            // It was moved because it would have passed 420.
            EXPECT_GT(chips[i - 1].X1 + 7 + (chips[i].X1 - chips[i].X0), 420);
        }
    }
    // Without a second row the wrapping branch above would never have run.
    EXPECT_GE(rows, 2);
    // 34 per extra row, then 38, then the COLOR section's 28.
    EXPECT_EQ(hitOf(out, "t:stylecolors").Y0, firstRow + 34 * (rows - 1) + 38 + 28);
}

TEST(SettingsFrame, PrimaryButtonIsAtLeast84WideAndEndsAt420) {
    const Config cfg = defaultConfig();
    const Font* regular = testFonts().Regular;
    const Hit done = hitOf(render(cfg, onTab(0)), "done");
    // Precondition: the padded label must be narrower than 84, or the minimum width would not be
    // what decides the size.
    ASSERT_LT(measured(regular, "Done", 12.5) + 28, 84);
    EXPECT_EQ(done.X1, 420);
    EXPECT_EQ(done.X1 - done.X0, 84);

    UIState st = onTab(4);
    st.UpdState = "available";
    const SettingsOut out = render(cfg, st);
    const Hit install = hitOf(out, "updinstall"), again = hitOf(out, "updcheck");
    EXPECT_EQ(install.X1, 420);
    // This label is long enough to exceed the minimum, so the width is the text plus 28 of
    // padding, and the button grows leftwards from 420.
    EXPECT_DOUBLE_EQ(install.X1 - install.X0, measured(regular, "Install & restart", 12.5) + 28);
    EXPECT_GT(install.X1 - install.X0, 84);
    EXPECT_EQ(again.X0, 20);
    EXPECT_DOUBLE_EQ(again.X1, 20 + measured(regular, "Check again", 12.5) + 28);
    EXPECT_EQ(install.Y1 - install.Y0, 34);

    // The footer's other buttons flow from the left, 8 apart.
    const SettingsOut look = render(cfg, onTab(0));
    EXPECT_EQ(hitOf(look, "edit").X0, 20);
    EXPECT_DOUBLE_EQ(hitOf(look, "reset").X0, hitOf(look, "edit").X1 + 8);
}

TEST(SettingsFrame, HitBoxesScaleWithTheWindow) {
    Config cfg = defaultConfig();
    // The SYSTEM page has no chips, whose widths come from text measured at
    // each scale; everything else is fixed geometry.
    const SettingsOut one = render(cfg, onTab(3), 1), big = render(cfg, onTab(3), 1.5);
    ASSERT_EQ(ids(one.Hits), ids(big.Hits));
    for (size_t i = 0; i < one.Hits.size(); ++i) {
        const Hit &a = one.Hits[i], &b = big.Hits[i];
        // Text-sized boxes are left out. "done" stays in because its width is the fixed minimum of
        // 84.
        if (a.ID.starts_with("z:") || a.ID.starts_with("tab:") || a.ID == "watchlist" || a.ID == "openlog" ||
            a.ID == "edit" || a.ID == "reset")
            continue;  // text-sized
        EXPECT_DOUBLE_EQ(b.X0, 1.5 * a.X0) << a.ID;
        EXPECT_DOUBLE_EQ(b.Y0, 1.5 * a.Y0) << a.ID;
        EXPECT_DOUBLE_EQ(b.X1, 1.5 * a.X1) << a.ID;
        EXPECT_DOUBLE_EQ(b.Y1, 1.5 * a.Y1) << a.ID;
    }
    EXPECT_EQ(big.Img->W, 660);
    // A fractional height is rounded up to whole pixels, so the image still covers the last
    // partial row.
    EXPECT_EQ(big.Img->H, int(std::ceil(one.Img->H * 1.5)));

    const SettingsOut look = render(cfg, onTab(0), 1.5);
    for (const Hit& h : look.Hits) {
        // Sliders alone carry a track range, T0 to T1, in scaled pixels: 20 and 420 become 30 and
        // 630. Their boxes reach 8 units past the track at both ends, so 12 becomes 18 and 428
        // becomes 642.
        if (h.ID.starts_with("s:")) {
            EXPECT_EQ(h.T0, 30) << h.ID;
            EXPECT_EQ(h.T1, 630) << h.ID;
            EXPECT_EQ(h.X0, 18) << h.ID;
            EXPECT_EQ(h.X1, 642) << h.ID;
        } else {
            EXPECT_EQ(h.T0, 0) << h.ID;
            EXPECT_EQ(h.T1, 0) << h.ID;
        }
    }
    EXPECT_EQ(render(cfg, onTab(0), 1.25).Img->W, 550);
}

TEST(SettingsFrame, TogglesAndSlidersAdvanceByTheirHeights) {
    const SettingsOut out = render(defaultConfig(), onTab(0));
    const char* sliders[] = {"s:hue", "s:sat"};
    // A toggle's box is 30 high but advances the layout by 32; a slider's is 42 high and advances
    // it by 46.
    EXPECT_EQ(hitOf(out, sliders[0]).Y0, hitOf(out, "t:stylecolors").Y0 + 32);
    EXPECT_EQ(hitOf(out, sliders[1]).Y0, hitOf(out, sliders[0]).Y0 + 46);
    // Section "SURFACE" between the two groups.
    EXPECT_EQ(hitOf(out, "s:panel").Y0, hitOf(out, "s:sat").Y0 + 46 + 28);
    const Hit t = hitOf(out, "t:stylecolors");
    EXPECT_EQ((std::array{t.X0, t.X1, t.Y1 - t.Y0}), (std::array{10.0, 430.0, 30.0}));
    const Hit s = hitOf(out, "s:sat");
    EXPECT_EQ((std::array{s.X0, s.X1, s.Y1 - s.Y0, s.T0, s.T1}), (std::array{12.0, 428.0, 42.0, 20.0, 420.0}));
}

TEST(SettingsFrame, BackgroundDarkensDownwards) {
    Config cfg = defaultConfig();
    const SettingsOut out = render(cfg, onTab(2));
    const int h = out.Img->H;
    const double hue = EffectiveHue(cfg);
    // Left margin, clear of every control; the colour at alpha 250 premultiplied.
    auto expected = [&](int row) {
        // Lightness falls linearly from 0.12 at the top to 0.07 at the bottom; at half height it
        // is 0.095.
        const Color c = HSL(250, hue, 0.22 * cfg.Sat, 0.12 - 0.05 * row / double(h));
        // Adding 127 before the integer division rounds to nearest: 100 becomes 25127 / 255 = 98.
        auto pm = [](uint8_t v) { return int((250u * v + 127) / 255); };
        return Px{pm(c.R), pm(c.G), pm(c.B), 250};
    };
    for (int row : {20, h / 2, h - 20}) EXPECT_EQ(pixel(*out.Img, 8, row), expected(row)) << row;
    // The rounded corner leaves the very corner transparent.
    EXPECT_EQ(pixel(*out.Img, 0, 0), clear);
    EXPECT_EQ(pixel(*out.Img, out.Img->W - 1, h - 1), clear);
}

TEST(SettingsFrame, EachRenderStartsFromNothing) {
    Config cfg = defaultConfig();
    const PieceCfg& cpu = pieceOf(cfg, "cpu");
    const SettingsOut tall = render(cfg, onTab(1, &cpu));
    // The shorter page is rendered between two identical tall ones, so pixels or layout left over
    // from an earlier call would make the comparisons differ.
    const SettingsOut shortPage = render(cfg, onTab(4));
    const SettingsOut again = render(cfg, onTab(1, &cpu));
    EXPECT_EQ(again.Img->Pix, tall.Img->Pix);
    EXPECT_EQ(render(cfg, onTab(4)).Img->Pix, shortPage.Img->Pix);
    // The returned images are the caller's own.
    EXPECT_NE(again.Img, tall.Img);
}
