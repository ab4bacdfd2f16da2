/*
 * Checks how a piece of the display gets its size, style, visual, parts and names. Pieces are
 * built in memory by one helper, so no configuration file is involved. layoutSize gives the
 * unscaled size, and sizePx turns that, or the piece's own width and height, into whole pixels.
 * Resolve settles which style and visual apply, with the style passed in standing in for one the
 * piece does not name.
 */
#include "core/catalogue.h"

#include <gtest/gtest.h>

#include "core/config.h"
#include "core/styles.h"

namespace {

using Parts = std::vector<std::string>;
// The three known parts in their canonical order, which Toggle restores when it adds one.
const Parts LVG = {"label", "value", "graph"};

// An empty visual or style means the piece makes no choice of its own, so the configuration and
// the style decide.
PieceCfg piece(std::string source, Parts parts, std::string visual = "", std::string style = "") {
    PieceCfg p;
    p.Source = std::move(source);
    p.Parts = std::move(parts);
    p.Visual = std::move(visual);
    p.Style = std::move(style);
    // The pieces of a first-run configuration carry -1 here too.
    p.Hue = -1;
    return p;
}

}  // namespace

// Heights written as sums show the bands they are made of. Net with all parts in the hud style is
// 24 + 46 + 90 = 160; the minimal style changes only the first band to 20, which gives 156.
// Without the graph the last band goes, leaving 70.
TEST(DefaultSize, FollowsTheRuleTable) {
    struct Case {
        const char* name;
        PieceCfg p;
        double w, h;
    } cases[] = {
        // Default pieces in the hud style.
        {"hud clock", piece("clock", LVG), 300, 160},
        {"hud sys", piece("sys", {"label", "graph"}), 230, 184},
        {"hud cpu", piece("cpu", LVG), 270, 132},
        {"hud ram", piece("ram", LVG), 270, 102},
        {"hud gpu", piece("gpu", LVG), 250, 160},
        {"hud net", piece("net", LVG), 270, 160},
        {"hud geo", piece("geo", LVG), 430, 302},
        {"hud uptime", piece("uptime", {"label", "value"}), 250, 116},
        {"hud cal", piece("cal", {"label", "graph"}), 236, 240},
        {"hud disk", piece("disk", LVG), 270, 160},
        {"hud ping", piece("ping", LVG), 270, 132},
        // Rule edge cases.
        {"disk ring", piece("disk", LVG, "ring"), 190, 216},
        {"disk heat", piece("disk", LVG, "heat"), 270, 24 + 136},
        {"disk graph only led", piece("disk", {"graph"}, "led"), 270, 24 + 84},
        {"minimal cpu line", piece("cpu", LVG, "line", "minimal"), 240, 154},
        {"minimal cpu value+graph", piece("cpu", {"value", "graph"}, "line", "minimal"), 240, 136},
        {"minimal cpu ring", piece("cpu", LVG, "ring", "minimal"), 190, 216},
        {"minimal net takes the common size, not the compact minimal one",
         piece("net", LVG, "line", "minimal"), 270, 20 + 46 + 90},
        {"net value only", piece("net", {"value"}), 180, 70},
        {"net label+value", piece("net", {"label", "value"}), 270, 70},
        {"cpu label only", piece("cpu", {"label"}), 180, 64},
        {"cpu needle no label", piece("cpu", {"value", "graph"}, "needle"), 190, 190},
        {"sys ring", piece("sys", {"label", "graph"}, "ring"), 200, 24 + 30 + 130 + 70},
        {"sys led with value", piece("sys", LVG, "led"), 230, 24 + 30 + 24 + 84},
        {"sys pips value not counted", piece("sys", LVG, "pips"), 230, 24 + 30 + 130},
        {"gpu heat graph only", piece("gpu", {"graph"}), 250, 24 + 96},
        {"liberty clock", piece("clock", LVG, "", "liberty"), 300, 98 + 26 + 22 + 18},
        {"gauge clock no value", piece("clock", {"label", "graph"}, "line", "gauge"), 260, 28 + 22 + 18},
        {"uptime with graph", piece("uptime", LVG), 250, 24 + 40 + 52 + 34},
        {"cal value only", piece("cal", {"value"}, "", "glass"), 236, 32 + 52},
    };
    Config cfg;
    for (const Case& c : cases) {
        SizeWH s = layoutSize(c.p, cfg);
        EXPECT_EQ(s.W, c.w) << c.name;
        EXPECT_EQ(s.H, c.h) << c.name;
    }
}

TEST(SizePx, ScalesByDpiZoomAndGlobalScaleRoundingUp) {
    Config cfg;
    PieceCfg p = piece("cpu", LVG);
    p.Size = 2;
    // The cpu piece is 270 by 132, 144 dpi is 1.5 times 96, and the zoom is 2: 270 * 3 = 810 and
    // 132 * 3 = 396.
    SizePx px = sizePx(p, 144, cfg);
    EXPECT_EQ(px.W, 810);
    EXPECT_EQ(px.H, 396);

    // A zoom of 0 counts as 1, so at 96 dpi the piece's own 100.2 by 50 only needs rounding up, to
    // 101 by 50.
    p.Size = 0;
    p.W = 100.2;
    p.H = 50;
    cfg.Scale = 1;
    px = sizePx(p, 96, cfg);
    EXPECT_EQ(px.W, 101);
    EXPECT_EQ(px.H, 50);

    p.H = 0;  // both must be positive, else the default size applies
    EXPECT_EQ(sizePx(p, 96, cfg).W, 270);

    p = piece("cpu", LVG);
    p.Size = 9;  // clamped to 3
    // 270 * 3 = 810; an unlimited zoom of 9 would give 2430.
    EXPECT_EQ(sizePx(p, 96, cfg).W, 810);
    PieceCfg q = p;
    q.Size = 0.4;
    p.Size = 0.1;  // clamped to 0.4
    EXPECT_EQ(sizePx(p, 96, cfg).W, sizePx(q, 96, cfg).W);
}

// Geo and cal have one fixed visual each, so the line and ring asked for here are ignored. Other
// known sources without a choice take the visual of the resolved style, and an unknown source gets
// an empty string.
TEST(Resolve, StyleFallbackAndForcedVisuals) {
    PieceCfg p = piece("geo", LVG, "line", "glass");
    auto r = p.Resolve("hud");
    EXPECT_EQ(r.Style->ID, "glass");
    EXPECT_EQ(r.Visual, "map");

    p = piece("cal", LVG, "ring", "nonsense");
    r = p.Resolve("term");
    EXPECT_EQ(r.Style->ID, "hud");  // an unknown piece style is not replaced by the global one
    EXPECT_EQ(r.Visual, "custom");

    // With no style on the piece, the one passed in applies and also supplies the visual.
    p = piece("cpu", LVG);
    r = p.Resolve("term");
    EXPECT_EQ(r.Style->ID, "term");
    EXPECT_EQ(r.Visual, "blocks");

    p = piece("weather", LVG);
    EXPECT_EQ(p.Resolve("hud").Visual, "");
}

// Toggle works in two ways: a part that is present is just erased, and one that is absent leads to
// a rebuild of the list from the known names in their fixed order.
TEST(Toggle, KeepsCanonicalOrderWhenAdding) {
    PieceCfg p = piece("cpu", {"graph", "value"});
    p.Toggle("label");
    EXPECT_EQ(p.Parts, (Parts{"label", "value", "graph"}));
    p.Toggle("value");
    EXPECT_EQ(p.Parts, (Parts{"label", "graph"}));

    p = piece("cpu", {"graph", "bogus"});
    p.Toggle("bogus");  // removing a present name keeps the rest as they are
    EXPECT_EQ(p.Parts, (Parts{"graph"}));
    p.Toggle("graph");
    EXPECT_TRUE(p.Parts.empty());

    p = piece("cpu", {"bogus", "graph"});
    p.Toggle("sparkle");  // names outside the three are never added, and a rebuild drops them
    EXPECT_EQ(p.Parts, (Parts{"graph"}));
}

TEST(Names, TitlesPartsAndVisuals) {
    EXPECT_EQ(PieceTitle(piece("cpu", LVG)), "CPU");
    // The suffix appears when a single part is shown; a piece with all its parts has the plain
    // title. Clock has its own words for its parts, as the Date and Dial / bar cases show.
    EXPECT_EQ(PieceTitle(piece("cpu", {"graph"})), "CPU \u00b7 Graph");
    EXPECT_EQ(PieceTitle(piece("uptime", {"value"})), "Uptime \u00b7 Value");
    EXPECT_EQ(PieceTitle(piece("clock", {"label"})), "Clock \u00b7 Date");
    EXPECT_EQ(PieceTitle(piece("clock", {"graph"})), "Clock \u00b7 Dial / bar");
    EXPECT_EQ(PieceTitle(piece("weather", LVG)), "");

    EXPECT_EQ(VisualName("led", false), "LED segments");
    // The second argument switches to another wording for the same visual. Names that a user
    // cannot pick, such as map, have no text.
    EXPECT_EQ(VisualName("led", true), "Second ticks");
    EXPECT_EQ(VisualName("map", true), "");
    EXPECT_EQ(VisualName("custom", false), "");

    EXPECT_EQ(AllowedVisuals("sys").size(), 6u);
    EXPECT_EQ(AllowedVisuals("disk")[0], "led");
    // Geo offers no choice because its visual is fixed, while an unknown source is not restricted
    // and gets nine.
    EXPECT_TRUE(AllowedVisuals("geo").empty());
    EXPECT_EQ(AllowedVisuals("weather").size(), 9u);
    EXPECT_EQ(AllowedVisuals("ram").back(), "pips");
}
