/*
 * Checks the rectangles and flags that layoutPiece returns for a piece against tables of expected
 * numbers. Each test lists cases for one family of pieces and passes them to a shared helper,
 * which builds the config, runs the layout and compares the results. Nothing is drawn, so no fonts
 * or canvas are needed.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "core/config.h"
#include "core/styles.h"
#include "render/piece/piece.h"

// Found by argument lookup when a failing case prints its rectangles.
static std::ostream& operator<<(std::ostream& os, const Rect& r) {
    // This operator must stay outside the unnamed namespace below, where gtest's lookup would miss
    // it and print raw bytes.
    return os << "(" << r.X << ", " << r.Y << ", " << r.W << ", " << r.H << ")";
}

namespace {

// A width split by a fraction, such as 0.6 · 246 for 147.6, may miss the decimal by a rounding
// error, so 1e-9 is allowed. A NaN never compares as near.
bool near(const Rect& a, const Rect& b) {
    auto eq = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return eq(a.X, b.X) && eq(a.Y, b.Y) && eq(a.W, b.W) && eq(a.H, b.H);
}

// Rows are filled by position, so a new field belongs at the end. Flags that a row leaves out stay
// false.
struct Case {
    const char* name;
    const char* style;
    const char* source;
    std::vector<std::string> parts;
    const char* visual;
    double W, H;
    Rect label, value, graph;
    bool inside = false, left = false;
};

// Style and size go straight to layoutPiece, so the config needs only source and parts.
// EXPECT_PRED2 prints both rectangles on a mismatch, and no check is fatal, so the remaining cases
// still run.
void check(const Case& c) {
    PieceCfg p;
    p.Source = c.source;
    p.Parts = c.parts;
    Layout l = layoutPiece(p, StyleByID(c.style), c.visual, c.W, c.H);
    EXPECT_PRED2(near, l.label, c.label) << c.name;
    EXPECT_PRED2(near, l.value, c.value) << c.name;
    EXPECT_PRED2(near, l.graph, c.graph) << c.name;
    EXPECT_EQ(l.inside, c.inside) << c.name;
    EXPECT_EQ(l.left, c.left) << c.name;
}

const std::vector<std::string> LVG = {"label", "value", "graph"};
const std::vector<std::string> LV = {"label", "value"};
const std::vector<std::string> LG = {"label", "graph"};
const std::vector<std::string> VG = {"value", "graph"};
const std::vector<std::string> L = {"label"};
const std::vector<std::string> V = {"value"};
const std::vector<std::string> G = {"graph"};
// Expected for a part that is not in the case's list.
const Rect none{};

}  // namespace

// With padding 10 the label ends at 26, the value runs from 28 to 78, and the graph starts 6 lower
// at 84 and takes the rest: 172 − 10 − 84 = 78.
TEST(Layout, MinimalStack) {
    const Case cases[] = {
        {"stack", "minimal", "cpu", LVG, "line", 240, 172, {10, 10, 220, 16}, {10, 28, 220, 50}, {10, 84, 220, 78},
         false, true},
        {"no label", "minimal", "ram", VG, "bars", 240, 154, none, {10, 10, 220, 50}, {10, 66, 220, 78}, false, true},
        // Network pieces keep the header row even in the minimal style.
        {"net", "minimal", "net", LVG, "line", 270, 156, {10, 10, 130, 44}, {140, 10, 120, 44}, {10, 62, 250, 84}},
    };
    for (const Case& c : cases) check(c);
}

// A wide piece fits the dial to its height, 120 − 2 · 12 = 96, and starts the texts 10 to its
// right at 118. A narrow one puts the dial under the label, at 12 + 22 + 4 = 38. A gauge's value
// shares the dial's rectangle, which is what inside reports; the wide clock's value stays beside
// it.
TEST(Layout, Dial) {
    const Case cases[] = {
        {"wide gauge", "hud", "cpu", LVG, "ring", 300, 120, {118, 12, 170, 34}, {12, 12, 96, 96}, {12, 12, 96, 96},
         true},
        {"wide clock", "hud", "clock", LVG, "needle", 300, 120, {118, 12, 170, 34}, {118, 50, 170, 44},
         {12, 12, 96, 96}},
        {"wide clock, no label", "hud", "clock", VG, "needle", 300, 120, none, {118, 12, 170, 44},
         {12, 12, 96, 96}},
        {"narrow", "hud", "cpu", LVG, "needle", 190, 216, {12, 12, 166, 22}, {12, 38, 166, 166},
         {12, 38, 166, 166}, true},
        {"narrow, no label", "gauge", "gpu", VG, "ring", 190, 190, none, {12, 12, 166, 166}, {12, 12, 166, 166},
         true},
        {"dial alone, wide", "hud", "cpu", G, "ring", 300, 120, none, none, {102, 12, 96, 96}},
        // The minimal stack leaves dials alone.
        {"minimal ring", "minimal", "cpu", LVG, "ring", 190, 216, {10, 10, 170, 22}, {10, 36, 170, 170},
         {10, 36, 170, 170}, true},
    };
    for (const Case& c : cases) check(c);
}

// The label sits below the value here: in the led case the time ends at 110, the label at 130 and
// the graph at 148 = 160 − 12. Glass pads by 16 instead.
TEST(Layout, Clock) {
    const Case cases[] = {
        {"led", "hud", "clock", LVG, "led", 300, 160, {12, 110, 276, 20}, {12, 12, 276, 98}, {12, 130, 276, 18}},
        {"line", "glass", "clock", LVG, "line", 300, 160, {16, 110, 268, 20}, {16, 16, 268, 94},
         {16, 130, 268, 14}},
        {"time only", "hud", "clock", V, "led", 300, 120, none, {12, 12, 276, 96}, none},
        {"date and bar", "hud", "clock", LG, "blocks", 260, 68, {12, 12, 236, 20}, none, {12, 38, 236, 18}},
        {"bar alone", "hud", "clock", G, "line", 260, 40, none, none, {12, 12, 236, 16}},
    };
    for (const Case& c : cases) check(c);
}

// The lowest part reaches down to the padding: the first calendar's graph ends at 54 + 174 = 228 =
// 240 − 12.
TEST(Layout, CalendarAndUptime) {
    const Case cases[] = {
        {"calendar", "hud", "cal", LG, "custom", 236, 240, {12, 12, 212, 38}, none, {12, 54, 212, 174}},
        {"calendar with value", "hud", "cal", LVG, "custom", 236, 292, {12, 12, 212, 36}, {12, 52, 212, 46},
         {12, 104, 212, 176}},
        {"uptime", "hud", "uptime", LV, "custom", 250, 116, {12, 12, 226, 36}, {12, 52, 226, 52}, none},
        {"uptime all", "hud", "uptime", LVG, "custom", 250, 150, {12, 12, 226, 36}, {12, 52, 226, 46},
         {12, 104, 226, 34}},
    };
    for (const Case& c : cases) check(c);
}

// The value goes below the graph with a gap of 6: 54 + 162 = 216, then 222.
TEST(Layout, TrafficMap) {
    const Case cases[] = {
        {"all", "hud", "geo", LVG, "map", 430, 302, {12, 12, 406, 36}, {12, 222, 406, 68}, {12, 54, 406, 162}},
        {"list only", "hud", "geo", V, "map", 430, 98, none, {12, 12, 406, 74}, none},
        {"map only", "hud", "geo", G, "map", 430, 186, none, none, {12, 12, 406, 162}},
    };
    for (const Case& c : cases) check(c);
}

// With pips and a graph the value gets height 0 and the graph starts at the same y of 40. With led
// the value takes 22 and moves the graph to 66.
TEST(Layout, Systems) {
    const Case cases[] = {
        {"pips", "hud", "sys", LG, "pips", 230, 184, {12, 12, 206, 24}, none, {12, 40, 206, 132}},
        {"pips carry the numbers", "hud", "sys", LVG, "pips", 230, 184, {12, 12, 206, 24}, {12, 40, 206, 0},
         {12, 40, 206, 132}},
        {"led", "hud", "sys", LVG, "led", 230, 162, {12, 12, 206, 24}, {12, 40, 206, 22}, {12, 66, 206, 84}},
        {"no graph", "hud", "sys", LV, "pips", 230, 90, {12, 12, 206, 24}, {12, 40, 206, 38}, none},
    };
    for (const Case& c : cases) check(c);
}

// The wide header row gives the label 0.6 of the 246 units, 0.52 for net, and 0.55 when there is
// no graph. At width 180 label and value are stacked. An unknown source is laid out like cpu.
TEST(Layout, Meters) {
    const Case cases[] = {
        {"header row", "hud", "cpu", LVG, "bars", 270, 132, {12, 12, 147.6, 38}, {159.6, 12, 98.4, 38},
         {12, 58, 246, 62}},
        {"network header", "hud", "net", LVG, "bars", 270, 160, {12, 12, 127.92, 44}, {139.92, 12, 118.08, 44},
         {12, 64, 246, 84}},
        {"narrow", "hud", "cpu", LVG, "bars", 180, 160, {12, 12, 156, 30}, {12, 42, 156, 38}, {12, 88, 156, 60}},
        {"label and graph", "hud", "ram", LG, "led", 270, 102, {12, 12, 246, 38}, none, {12, 58, 246, 32}},
        {"graph alone", "hud", "gpu", G, "line", 270, 92, none, none, {12, 12, 246, 68}},
        {"side by side", "hud", "cpu", LV, "bars", 270, 64, {12, 12, 135.3, 40}, {147.3, 12, 110.7, 40}, none},
        {"stacked", "hud", "cpu", LV, "bars", 180, 100, {12, 12, 156, 34}, {12, 42, 156, 46}, none},
        {"label alone", "hud", "cpu", L, "bars", 180, 64, {12, 12, 156, 40}, none, none},
        {"value alone", "hud", "disk", V, "led", 180, 70, none, {12, 12, 156, 46}, none},
        {"unknown source", "hud", "nonsense", LVG, "bars", 270, 132, {12, 12, 147.6, 38}, {159.6, 12, 98.4, 38},
         {12, 58, 246, 62}},
        {"no parts", "hud", "cpu", {}, "bars", 270, 132, none, none, none},
    };
    for (const Case& c : cases) check(c);
}
