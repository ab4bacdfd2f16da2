// Value texts and their alignments, and the synth style's gradient numbers.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "render/faces_fixture.h"
#include "render/piece/painters.h"

namespace {

// Fills only what the value painters print or colour by; history, current value and flags stay at
// their defaults.
series metric(std::string num, std::string unit, Color col = pureRed, std::string tag = "") {
    series s;
    s.num = std::move(num);
    s.unit = std::move(unit);
    s.col = col;
    s.tag = std::move(tag);
    return s;
}

// Series colours that differ from the red and blue the tests look for in numbers and units, so a
// marker can be found by its colour.
constexpr Color magenta{255, 0, 255, 255};
constexpr Color cyan{0, 255, 255, 255};
// Compares channels with each other instead of with 255, so a half-covered edge pixel such as
// (128, 0, 128) still counts. Pure red fails because its blue is 0.
bool isMagenta(const Px& p) { return p.R > 0 && p.R == p.B && p.G == 0; }
bool isCyan(const Px& p) { return p.G > 0 && p.G == p.B && p.R == 0; }

// Covers both layouts, the plain rectangle and the inside of a dial.
TEST(Value, EmptyListDrawsNothing) {
    FaceCanvas f("hud", 200, 80);
    drawValue(f.c, f.th, {}, false, "bars", {10, 10, 180, 60});
    drawValue(f.c, f.th, {}, true, "ring", {10, 10, 180, 60});
    EXPECT_EQ(drawnCount(f.img()), 0);
}

// One metric: the unit right-aligned at the rectangle's right edge, the
// number just left of it, both standing on the same baseline.
TEST(Value, OneSeriesIsRightAligned) {
    for (const std::string& style : styleIDs()) {
        FaceCanvas f(style, 260, 80);
        f.plain();
        const std::vector<series> ser = {metric("42", "%")};
        drawValue(f.c, f.th, ser, false, "line", {10, 10, 200, 50});
        // The synth style paints its number in a gradient of its own.
        const InkBox num = inkWhere(f.img(), [](const Px& p) { return !isBlue(p); }),
                     unit = inkWhere(f.img(), isBlue);
        ASSERT_FALSE(num.empty() || unit.empty()) << style;
        // x1 is the last inked column, so x1 + 1 is the right edge of the ink, due at 10 + 200 =
        // 210. The tolerance leaves room for the blank side of a glyph.
        EXPECT_NEAR(unit.x1 + 1, 210, 2.5) << style;
        EXPECT_LT(num.x1, unit.x0) << style;
        EXPECT_GT(num.x0, 10) << style;
        EXPECT_NEAR(num.y1, unit.y1, 2) << style << ": common baseline";
    }
}

// The number is sized with room for a percent sign, whatever the unit and
// even for the no-value dash, so that it does not jump when a value comes.
TEST(Value, OneSeriesSizeKeepsRoomForAPercentSign) {
    // Returns the inked width of the dash, which stands in for the text size: the dash narrows as
    // the text is made smaller.
    auto dashWidth = [](double w) {
        FaceCanvas f("glass", 300, 80);
        f.plain();
        const std::vector<series> ser = {metric("\u2013", "%")};
        drawValue(f.c, f.th, ser, false, "line", {10, 10, w, 40});
        return inkWhere(f.img(), isRed).x1 - inkWhere(f.img(), isRed).x0;
    };
    // This canvas is only measured on, never drawn to.
    FaceCanvas probe("glass", 10, 10);
    // Wide enough for "–" alone at the full size, too narrow for "–%".
    const double w = Measure(probe.c, probe.th.FValue, "\u2013%", 40, 0) * 0.8;
    // Makes sure the dash alone would fit at full size, so that any shrinking seen below can only
    // come from the room kept for the percent sign.
    ASSERT_LT(Measure(probe.c, probe.th.FValue, "\u2013", 40, 0), w);
    // At 280 wide nothing has to shrink. The margin of 2 pixels keeps rounding at the glyph edges
    // from passing as a smaller size.
    EXPECT_LT(dashWidth(w), dashWidth(280) - 2);
}

// Two metrics: one row each; arrows point down for the first and up for the
// second, or tags stand there for overlaid series and in the term style.
TEST(Value, TwoSeriesRowsWithArrowsOrTags) {
    struct Case {
        const char* style;
        bool overlay;
        bool tags;
    } cases[] = {{"glass", false, false}, {"hud", false, false}, {"glass", true, true}, {"term", false, true}};
    for (const Case& k : cases) {
        FaceCanvas f(k.style, 260, 80);
        f.plain();
        // Only the arrow or tag takes the series colour; the numbers stay red after plain(). That
        // lets the test find each marker apart from its number.
        std::vector<series> ser = {metric("12.5", "MB/s", magenta, "DN"), metric("980", "KB/s", cyan, "UP")};
        for (series& s : ser) s.overlay = k.overlay;
        drawValue(f.c, f.th, ser, false, "line", {10, 10, 200, 60});
        const InkBox first = inkWhere(f.img(), isMagenta), second = inkWhere(f.img(), isCyan);
        ASSERT_FALSE(first.empty() || second.empty()) << k.style;
        // 40 is the middle of the rectangle, 10 + 60 / 2, where the first row ends and the second
        // begins.
        EXPECT_LT(first.y1, 40) << k.style << ": first row in the upper half";
        EXPECT_GT(second.y0, 40) << k.style << ": second row in the lower half";
        const InkBox nums = inkWhere(f.img(), isRed);
        EXPECT_LT(first.x1, nums.x0) << k.style << ": left of the numbers";
        if (k.tags) {
            EXPECT_GT(first.x1 - first.x0, 9) << k.style << ": a tag is wider than an arrow";
            continue;
        }
        EXPECT_LE(first.x1 - first.x0, 9) << k.style;
        // Down: widest at the top. Up: widest at the bottom.
        auto widthAt = [&](int row, bool (*is)(const Px&)) {
            return inkWhere(f.img(), is, row, row + 1).count;
        };
        // Compares the top and bottom pixel rows of each arrow: the one pointing down loses width
        // on the way down, the one pointing up gains it.
        EXPECT_GT(widthAt(first.y0, isMagenta), widthAt(first.y1, isMagenta)) << k.style;
        EXPECT_LT(widthAt(second.y0, isCyan), widthAt(second.y1, isCyan)) << k.style;
    }
}

TEST(Value, ThreeOrMoreSeriesShareTheWidthInColumns) {
    FaceCanvas f("glass", 320, 60);
    f.plain();
    const std::vector<series> ser = {metric("12", "%", pureRed, "CPU"), metric("40", "%", pureRed, "GPU"),
                                     metric("63", "%", pureRed, "RAM")};
    // The width of 300 splits into three columns of 100, starting at x 10, 110 and 210.
    drawValue(f.c, f.th, ser, false, "pips", {10, 10, 300, 22});
    for (int i = 0; i < 3; ++i) {
        const int x0 = 10 + 100 * i;
        // Searches this column only, over the full canvas height. Ink spilling in from the column
        // on the left would land in this box and upset the order checked below.
        const InkBox tag = inkWhere(f.img(), isBlue, 0, 60, x0, x0 + 100);
        const InkBox num = inkWhere(f.img(), isRed, 0, 60, x0, x0 + 100);
        ASSERT_FALSE(tag.empty() || num.empty()) << "column " << i;
        EXPECT_LE(tag.x0, x0 + 2) << "column " << i << ": tag at the column's left";
        EXPECT_LT(tag.x1, num.x0) << "column " << i << ": number after the tag";
    }
}

TEST(Value, InsideADialTheNumberIsCentred) {
    for (const char* visual : {"ring", "needle"}) {
        FaceCanvas f("glass", 200, 200);
        f.plain();
        const std::vector<series> ser = {metric("42", "%")};
        drawValue(f.c, f.th, ser, true, visual, {20, 20, 160, 160});
        const InkBox num = inkWhere(f.img(), isRed), unit = inkWhere(f.img(), isBlue);
        ASSERT_FALSE(num.empty() || unit.empty()) << visual;
        // Number and unit are centred as one block around 20 + 160 / 2 = 100, so the number alone
        // sits left of the centre.
        EXPECT_NEAR((num.x0 + unit.x1 + 1) / 2.0, 100, 2.5) << visual;
        // The needle's value sits low, under the hub.
        const double base = std::string_view(visual) == "needle" ? 20 + 0.72 * 160 + 0.35 * 0.13 * 160
                                                                 : 100 + 0.35 * 0.22 * 160;
        EXPECT_NEAR(num.y1 + 1, base, 1.5) << visual;
    }
}

// Neither series has a tag here, so the markers beside the rows are the arrows. The red box spans
// both numbers, and its middle is what must lie at the dial's centre.
TEST(Value, InsideADialTwoSeriesStackWithArrows) {
    FaceCanvas f("glass", 200, 200);
    f.plain();
    const std::vector<series> ser = {metric("12.5", "MB/s", magenta), metric("980", "KB/s", cyan)};
    drawValue(f.c, f.th, ser, true, "ring", {20, 20, 160, 160});
    const InkBox text = inkWhere(f.img(), isRed), down = inkWhere(f.img(), isMagenta),
                 up = inkWhere(f.img(), isCyan);
    ASSERT_FALSE(text.empty() || down.empty() || up.empty());
    EXPECT_NEAR(text.midX(), 100, 3);
    EXPECT_LT(down.x1, text.x0);
    EXPECT_LT(down.y1, up.y0) << "first row above the second";
}

TEST(Value, LeftValueStartsAtTheLeftWithTheUnitRaised) {
    FaceCanvas f("minimal", 260, 80);
    f.plain();
    drawValueLeft(f.c, f.th, {10, 10, 200, 50}, metric("42", "%"));
    const InkBox num = inkWhere(f.img(), isRed), unit = inkWhere(f.img(), isYellow);
    ASSERT_FALSE(num.empty() || unit.empty());
    EXPECT_NEAR(num.x0, 10, 3);
    EXPECT_GT(unit.x0, num.x1);
    // The baseline stands at 0.88 of the height: 10 + 44 = 54.
    EXPECT_NEAR(num.y1 + 1, 10 + 0.88 * 50, 1.5);
    EXPECT_LT(unit.y1, num.y1 - 10) << "the unit stands raised beside the number";
}

TEST(ValueText, PlainOutsideSynthOrInAnotherColour) {
    struct Case {
        const char* style;
        bool themeText;
    } cases[] = {{"glass", true}, {"hud", true}, {"synth", false}};
    for (const Case& k : cases) {
        FaceCanvas a(k.style, 200, 60), b(k.style, 200, 60);
        // The gradient needs both the synth style and the theme's own text colour. The first two
        // cases break the first condition, the synth case breaks the second by asking for another
        // colour.
        const Color col = k.themeText ? a.th.Text : Color{200, 100, 50, 255};
        const double wa = valueText(a.c, a.th, a.th.FValue, "42.5", col, 30, 20, 45, 0, 0);
        const double wb = Text(b.c, b.th.FValue, "42.5", col, 0, 30, 20, 45, 0);
        EXPECT_EQ(wa, wb) << k.style;
        // Byte for byte equality shows that valueText adds nothing to an ordinary Text call in
        // these cases; size 30, x 20 and y 45 are the same in both calls.
        EXPECT_EQ(a.img().Pix, b.img().Pix) << k.style;
    }
}

// Gold at the top of the digits, the hue at mid height, a deeper hue at the
// baseline: every row has one colour.
TEST(ValueText, SynthGradientRunsFromTheCapTopToTheBaseline) {
    for (double scale : {1.0, 1.5}) {
        FaceCanvas f("synth", 200, 80, scale);
        const double size = 40, y = 60;
        const double w = valueText(f.c, f.th, f.th.FValue, "88", f.th.Text, size, 20, y, 0, 0);
        // The returned width is in logical units, so it matches Measure at scale 1.5 as well as at
        // 1.
        EXPECT_EQ(w, Measure(f.c, f.th.FValue, "88", size, 0));
        // The gradient spans the digits' height, taken as 0.78 of the size, in pixels. At scale 1
        // it starts at 60 - 31.2 = 28.8 and runs for 31.2; at 1.5 it starts at 43.2 and runs for
        // 46.8.
        const double capTop = (y - 0.78 * size) * scale, span = scale * y - capTop;
        const Color gold = HSL(255, 52, 1, 0.72), mid = HSL(255, f.th.Hue, 1, 0.66),
                    deep = HSL(255, f.th.Hue - 40, 0.9, 0.55);
        int checked = 0;
        for (int row = 0; row < f.img().H; ++row) {
            // Rows above the cap top keep the gold and rows below the baseline the deep hue. Row
            // 44 at scale 1 gives 15.2 / 31.2 = 0.49, almost the middle colour.
            const double t = std::clamp((row - capTop) / span, 0.0, 1.0);
            const Color want = t < 0.5 ? mix(gold, mid, 255, 2 * t) : mix(mid, deep, 255, 2 * (t - 0.5));
            for (int x = 0; x < f.img().W; ++x)
                if (pixel(f.img(), x, row).A == 255) {
                    // Only fully opaque pixels are compared, since those on a glyph's edge are
                    // partly covered and hold a weaker colour.
                    EXPECT_EQ(pixel(f.img(), x, row), stack({want})) << "row " << row << " scale " << scale;
                    ++checked;
                }
        }
        // Without this the test would pass even if no opaque pixel had been drawn.
        EXPECT_GT(checked, 20) << scale;
    }
}

TEST(ValueText, SynthGradientCarriesNoContrastShadow) {
    FaceCanvas plain("synth", 200, 80), shadowed("synth", 200, 80);
    shadowed.c.Shadow = true;
    // The theme's text colour selects the gradient on both canvases, so the Shadow switch is the
    // only difference between them.
    for (FaceCanvas* f : {&plain, &shadowed}) valueText(f->c, f->th, f->th.FValue, "42", f->th.Text, 40, 100, 60, 0, 1);
    EXPECT_EQ(plain.img().Pix, shadowed.img().Pix);
}

TEST(ValueText, SynthGradientClipsAtTheCanvasEdges) {
    FaceCanvas f("synth", 60, 40);
    // Starts left of the canvas, and its top lies at 30 - 0.78 * 50 = -9, above it. The next two
    // calls draw an empty text and one wholly outside; the final count shows that the visible part
    // of this one was still painted.
    valueText(f.c, f.th, f.th.FValue, "1234567", f.th.Text, 50, -30, 30, 0, 0);
    valueText(f.c, f.th, f.th.FValue, "", f.th.Text, 50, 10, 30, 0, 0);
    valueText(f.c, f.th, f.th.FValue, "9", f.th.Text, 50, 500, 500, 0, 0);
    EXPECT_GT(drawnCount(f.img()), 0);
}

}  // namespace
