// Every graph visual in every style with the histories a piece can meet:
// nothing drawn outside its rectangle, and samples off the 0..1 scale drawn
// exactly like the nearest value on it.
#include <gtest/gtest.h>

#include <limits>

#include "graph_fixture.h"
#include "render/graphs/graphs.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct SeriesSet {
    const char* name;
    std::vector<series> ser;
};

std::vector<SeriesSet> seriesSets() {
    series tagged = histSeries(wavyHistory(90));
    tagged.tag = "CPU";
    tagged.scale = "100%";
    tagged.warn = true;
    tagged.cur = 0.95;
    series down = histSeries(wavyHistory(90), graphRed), up = histSeries(wavyHistory(45, 1), graphBlue);
    down.scale = "977 KB/s";
    up.scale = "97.7 KB/s";
    series net = down, lan = up;
    net.overlay = true;
    return {
        {"one full history", {tagged}},
        {"empty history", {histSeries({})}},
        {"one sample", {histSeries({0.7})}},
        {"two bands", {down, up}},
        {"overlay", {net, lan}},
        {"three", {tagged, down, up}},
        {"four drives", {tagged, histSeries({0.2}), histSeries({1}), histSeries({0})}},
    };
}

const char* const graphIDs[] = {"line", "bars", "led", "blocks"};

}  // namespace

TEST(GraphVisuals, EveryStyleStaysInsideItsRectangle) {
    const std::vector<SeriesSet> sets = seriesSets();
    struct Rect4 {
        double x, y, w, h;
        bool contained;  // a rectangle too small for the bars' own marks is only drawn
    } rects[] = {{20, 20, 220, 100, true}, {20, 20, 300, 30, true}, {20, 20, 60, 40, true}, {20, 20, 4, 3, false}};
    for (double S : {1.0, 1.5})
        for (const std::string& style : allStyleIDs())
            for (const char* id : graphIDs)
                for (const SeriesSet& set : sets)
                    for (const Rect4& r : rects) {
                        GraphCanvas g(style, 360, 160, S);
                        drawVisual(g.c, g.th, id, set.ser, false, {r.x, r.y, r.w, r.h});
                        // Marks just outside a bar (the fuel gauge's ticks and peak
                        // pointer, the LED peak) stay within a few units of it.
                        if (r.contained) {
                            EXPECT_EQ(g.drawnOutside({r.x, r.y, r.w, r.h}, 5), 0)
                                << style << " " << id << " " << set.name << " " << r.w << "x" << r.h << " at " << S;
                        }
                    }
}

TEST(GraphVisuals, OffScaleSamplesDrawAsTheNearestValueOnTheScale) {
    series wild = histSeries({notANumber, infinity, -infinity, -0.5, 3, 0.5, 1e300, -1e300});
    wild.cur = notANumber;
    series tame = histSeries({0, 1, 0, 0, 1, 0.5, 1, 0});
    tame.cur = 0;
    series high = histSeries({2, 2});
    high.cur = 7;
    series full = histSeries({1, 1});
    full.cur = 1;
    for (const std::string& style : allStyleIDs())
        for (const char* id : graphIDs)
            for (const auto& [a, b] : {std::pair{wild, tame}, std::pair{high, full}}) {
                const std::vector<series> wa = {a, a}, tb = {b, b};
                GraphCanvas ga(style, 240, 140), gb(style, 240, 140);
                drawVisual(ga.c, ga.th, id, wa, false, {10, 10, 220, 120});
                drawVisual(gb.c, gb.th, id, tb, false, {10, 10, 220, 120});
                EXPECT_EQ(ga.bytes(), gb.bytes()) << style << " " << id;
                EXPECT_GT(drawnCount(*ga.c.Img), 0) << style << " " << id;
            }
}
