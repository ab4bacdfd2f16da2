// drawVisual: what it draws nothing for, where each id goes, the LED
// fallback for three series and the blueprint dimension line.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "gfx/text/text.h"
#include "graph_fixture.h"
#include "render/dials/dials.h"
#include "render/graphs/graphs.h"

namespace {

using Draw = std::function<void(GraphCanvas&, std::span<const series>)>;

// The two drawings on fresh canvases of the same size must be byte-equal.
void expectSameImage(std::string_view style, std::span<const series> ser, const Draw& a, const Draw& b,
                     const std::string& what) {
    GraphCanvas ga(style, 240, 140), gb(style, 240, 140);
    a(ga, ser);
    b(gb, ser);
    EXPECT_EQ(ga.bytes(), gb.bytes()) << what;
}

std::vector<series> threeSeries() {
    return {histSeries(wavyHistory(90, 0)), histSeries(wavyHistory(90, 1), graphBlue), histSeries(wavyHistory(90, 2))};
}

}  // namespace

TEST(DrawVisual, DrawsNothingWithoutSeriesOrArea) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<series> one = {histSeries(wavyHistory(90))};
    struct Case {
        const char* name;
        bool empty;
        double w, h;
    } cases[] = {
        {"no series", true, 200, 100}, {"width 1", false, 1, 100},    {"height 1", false, 200, 1},
        {"width 0", false, 0, 100},    {"negative height", false, 200, -5}, {"width NaN", false, nan, 100},
    };
    for (const Case& k : cases)
        for (const std::string& style : allStyleIDs())
            for (const char* id : {"line", "bars", "led", "blocks", "ring", "needle", "tape", "pips", "heat"}) {
                GraphCanvas g(style, 240, 140);
                drawVisual(g.c, g.th, id, k.empty ? std::span<const series>() : std::span<const series>(one), false, {10, 10, k.w, k.h});
                EXPECT_EQ(drawnCount(*g.c.Img), 0) << k.name << " " << style << " " << id;
            }
}

TEST(DrawVisual, RoutesEveryIdToItsRoutine) {
    const std::vector<series> two = {histSeries(wavyHistory(90)), histSeries(wavyHistory(70, 1), graphBlue)};
    using Fn = void (*)(Canvas&, const PTheme&, std::span<const series>, Rect);
    struct Case {
        const char* id;
        Fn fn;
    } cases[] = {
        {"line", visLine},   {"bars", visBars},   {"led", visLED},     {"blocks", visBlocks}, {"ring", visRing},
        {"needle", visNeedle}, {"tape", visTape}, {"pips", visPips},   {"map", visLine},      {"", visLine},
        {"custom", visLine}, {"LED", visLine},
    };
    // Gauge: no style form of its own, and no dimension line.
    for (const Case& k : cases)
        expectSameImage(
            "gauge", two,
            [&](GraphCanvas& g, std::span<const series> s) { drawVisual(g.c, g.th, k.id, s, false, {10, 10, 220, 120}); },
            [&](GraphCanvas& g, std::span<const series> s) { k.fn(g.c, g.th, s, {10, 10, 220, 120}); }, k.id);
    for (bool noValue : {false, true})
        expectSameImage(
            "gauge", two,
            [&](GraphCanvas& g, std::span<const series> s) { drawVisual(g.c, g.th, "heat", s, noValue, {10, 10, 220, 120}); },
            [&](GraphCanvas& g, std::span<const series> s) { visHeat(g.c, g.th, s, noValue, {10, 10, 220, 120}); },
            noValue ? "heat without value area" : "heat");
}

TEST(DrawVisual, ThreeHistoriesBecomeStackedLEDsWithoutDimensionLine) {
    const std::vector<series> three = threeSeries();
    for (const std::string& style : allStyleIDs())
        for (const char* id : {"line", "bars", "blocks"})
            expectSameImage(
                style, three,
                [&](GraphCanvas& g, std::span<const series> s) { drawVisual(g.c, g.th, id, s, false, {10, 10, 220, 120}); },
                [&](GraphCanvas& g, std::span<const series> s) { visLED(g.c, g.th, s, {10, 10, 220, 120}); },
                style + " " + id);
}

TEST(DrawVisual, BlueprintMeasuresTallHistoriesUnderTheGraph) {
    const std::vector<series> one = {histSeries(wavyHistory(90))};
    using Fn = void (*)(Canvas&, const PTheme&, std::span<const series>, Rect);
    struct Case {
        const char* id;
        Fn fn;
    } historyCases[] = {{"line", visLine}, {"bars", visBars}, {"blocks", visBlocks}};
    for (const Case& k : historyCases) {
        // Above 40 units the graph gives 13 to a "90 s" dimension line.
        expectSameImage(
            "blueprint", one,
            [&](GraphCanvas& g, std::span<const series> s) { drawVisual(g.c, g.th, k.id, s, false, {10, 10, 220, 41}); },
            [&](GraphCanvas& g, std::span<const series> s) {
                bpDimension(g.c, g.th, "90 s", 10, 230, 47);
                k.fn(g.c, g.th, s, {10, 10, 220, 28});
            },
            std::string(k.id) + " at 41");
        // At 40 it keeps its height and gets no line.
        expectSameImage(
            "blueprint", one,
            [&](GraphCanvas& g, std::span<const series> s) { drawVisual(g.c, g.th, k.id, s, false, {10, 10, 220, 40}); },
            [&](GraphCanvas& g, std::span<const series> s) { k.fn(g.c, g.th, s, {10, 10, 220, 40}); },
            std::string(k.id) + " at 40");
    }
    // Dials and LEDs are not histories.
    expectSameImage(
        "blueprint", one,
        [&](GraphCanvas& g, std::span<const series> s) { drawVisual(g.c, g.th, "led", s, false, {10, 10, 220, 120}); },
        [&](GraphCanvas& g, std::span<const series> s) { visLED(g.c, g.th, s, {10, 10, 220, 120}); }, "led");
}

TEST(BpDimension, TicksArrowsAndALineBrokenAroundTheText) {
    // At y 20.5 the 0.8-wide line lies inside pixel row 20.
    GraphCanvas g("blueprint", 240, 40);
    bpDimension(g.c, g.th, "90 s", 10, 230, 20.5);
    const Px ink = premul({255, 255, 255, 255}, 204);
    for (double x : {60, 180}) {  // the line, left and right of the text
        const Px line = g.at(x, 20.5);
        EXPECT_GT(line.A, 150) << x;
        EXPECT_EQ(line.R, line.A) << x;  // white
        EXPECT_EQ(g.at(x, 22), clear) << x;
    }
    EXPECT_GT(g.at(10, 17).A, 0);  // end ticks, 0.8 wide on the ends
    EXPECT_EQ(g.at(12, 17), clear);
    EXPECT_GT(g.at(230, 24).A, 0);
    // Arrowheads 2.2 high at 6 from the ends; where they meet the line
    // nothing is blended twice.
    EXPECT_EQ(g.at(14, 20.5), ink);
    EXPECT_EQ(g.at(226, 20.5), ink);
    EXPECT_GT(g.at(14, 22.3).A, 0);
    EXPECT_EQ(g.at(14, 24), clear);
    // The 4 units between the line's ends and the text stay empty.
    const double tw = Measure(g.c, g.th.FSub, "90 s", 8.5, 0);
    EXPECT_EQ(g.at(120 - tw / 2 - 2, 20.5), clear);
    EXPECT_EQ(g.at(120 + tw / 2 + 2, 20.5), clear);
    EXPECT_EQ(g.drawnOutside({10, 16.5, 220, 8}, 1), 0);
}
