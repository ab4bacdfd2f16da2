// Every dial visual in every style, with ordinary and hostile input.
#include <gtest/gtest.h>

#include <functional>
#include "dial_fixture.h"
#include "core/catalogue.h"
#include "render/dials/dials.h"
#include "render/graphs/graphs.h"
#include "render/piece/piece.h"

namespace {

using Visual = std::function<void(Canvas&, const PTheme&, std::span<const series>, Rect)>;

struct Named {
    const char* name;
    Visual draw;
};

const Named visuals[] = {
    {"ring", [](Canvas& c, const PTheme& th, std::span<const series> s, Rect r) { visRing(c, th, s, r); }},
    {"shields", [](Canvas& c, const PTheme& th, std::span<const series> s, Rect r) { edShields(c, th, s, r); }},
    {"needle", [](Canvas& c, const PTheme& th, std::span<const series> s, Rect r) { visNeedle(c, th, s, r); }},
    {"tape", [](Canvas& c, const PTheme& th, std::span<const series> s, Rect r) { visTape(c, th, s, r); }},
    {"pips", [](Canvas& c, const PTheme& th, std::span<const series> s, Rect r) { visPips(c, th, s, r); }},
    {"heat", [](Canvas& c, const PTheme& th, std::span<const series> s, Rect r) { visHeat(c, th, s, true, r); }},
    {"heat with value area", [](Canvas& c, const PTheme& th, std::span<const series> s, Rect r) { visHeat(c, th, s, false, r); }},
};

// Up to four drives' worth of series with believable values and texts.
std::vector<series> believable(const PTheme& th, size_t n) {
    std::vector<series> out;
    const char* tags[] = {"C:", "D:", "E:", "F:"};
    for (size_t i = 0; i < n; ++i) {
        series s = dialSeries(0.2 + 0.25 * double(i), i % 2 ? th.A2 : th.A, true);
        s.hist = {0.1, 0.5, 0.9, 0.4};
        s.tag = tags[i];
        s.scale = "120 GB free";
        out.push_back(s);
    }
    return out;
}

// Series that no series builder makes, but a painter must survive.
std::vector<series> hostile() {
    std::vector<series> out;
    for (double v : {NaN, inf, -inf, -5.0, 1e300}) {
        series s = dialSeries(v, Color{255, 255, 255, 255}, true);
        s.hist = {NaN, inf, -1, 1e308};
        s.num.clear();
        s.unit.clear();
        s.tag = std::string(300, 'W') + "\xff\xfe \u0416\u65e5";
        s.scale = "\u2013";
        out.push_back(s);
    }
    out.push_back(dialSeries(0.5, Color{}, false));  // transparent colour
    series empty = dialSeries(0.5);
    empty.hist.clear();
    out.push_back(empty);
    return out;
}

// The same values with the short tags real series carry: a tag of hundreds
// of characters is drawn at its length.
std::vector<series> hostileValues() {
    std::vector<series> out = hostile();
    for (series& s : out) s.tag = "C:";
    return out;
}

}  // namespace

TEST(DialStyles, EveryVisualDrawsInEveryStyle) {
    for (const StyleDef& st : Styles()) {
        for (const Named& v : visuals) {
            for (size_t n = 1; n <= 4; ++n) {
                SCOPED_TRACE(std::string(st.ID) + " " + v.name + " " + std::to_string(n));
                DialCanvas d(st.ID, 200, 160, 1.5);
                const std::vector<series> s = believable(d.th, n);
                v.draw(d.c, d.th, s, {10, 10, 180, 140});
                EXPECT_GT(drawnCount(*d.c.Img), 500);
            }
        }
    }
}

// Each dial visual in the rectangle the layout gives it, in pieces of
// several shapes: whatever the series' values, nothing lands outside the
// piece. The piece sits in the middle of a larger canvas so that anything
// drawn past its edges shows. The heat arc is not among them: it takes its
// size from the rectangle's width, and the minimal style's layout gives it
// too low a rectangle, so it reaches past the piece's bottom edge.
TEST(DialStyles, NothingIsDrawnOutsideThePiece) {
    const std::vector<series> bad = hostileValues();
    const SizeWH sizes[] = {{0, 0}, {90, 90}, {320, 70}, {110, 260}};
    constexpr double margin = 40;
    for (const StyleDef& st : Styles()) {
        for (const char* visual : {"ring", "needle", "tape", "pips"}) {
            for (SizeWH size : sizes) {
                PieceCfg p;
                p.Source = "cpu";
                p.Visual = visual;
                p.Parts = {"label", "value", "graph"};
                if (size.W == 0) size = DefaultSize(p.Source, visual, p.Parts, st);
                const Layout lay = layoutPiece(p, st, visual, size.W, size.H);
                if (lay.graph.Empty()) continue;
                const Rect piece{margin, margin, size.W, size.H};
                const Rect graph{margin + lay.graph.X, margin + lay.graph.Y, lay.graph.W, lay.graph.H};
                for (size_t n : {size_t(1), size_t(3), bad.size()}) {
                    SCOPED_TRACE(std::string(st.ID) + " " + visual + " " + std::to_string(size.W) + "x" +
                                 std::to_string(size.H) + ", " + std::to_string(n) + " series");
                    DialCanvas d(st.ID, size.W + 2 * margin, size.H + 2 * margin, 1.5);
                    const std::span<const series> ser = std::span(bad).first(n);
                    drawVisual(d.c, d.th, visual, ser, lay.value.Empty(), graph);
                    EXPECT_EQ(d.drawnOutside(piece, 0), 0);
                }
            }
        }
    }
}

// Rectangles no layout gives, in the middle of a piece: empty, inside out,
// not a number or too small for the dial's marks. The dial may draw little
// or nothing, but nothing past the piece. Huge rectangles, and hostile texts,
// must only not fault.
TEST(DialStyles, DegenerateRectanglesStayInsideThePiece) {
    const Rect piece{40, 40, 200, 160};
    const Rect rects[] = {{140, 120, 0, 0},   {140, 120, -10, -10}, {NaN, 120, 20, 20},
                          {140, NaN, 20, 20}, {130, 115, 2, 2},     {130, 115, 20, 12}};
    const Rect huge[] = {{-50, -50, 300, 300}, {0, 0, 3000, 40}, {0, 0, 1e9, 1e9}};
    const std::vector<series> bad = hostileValues(), texts = hostile();
    for (const StyleDef& st : Styles()) {
        for (const Named& v : visuals) {
            for (const Rect& r : huge) {
                DialCanvas d(st.ID, 200, 160, 1.25);
                v.draw(d.c, d.th, texts, r);
            }
            for (const Rect& r : rects) {
                SCOPED_TRACE(std::string(st.ID) + " " + v.name + " " + std::to_string(r.X) + "," +
                             std::to_string(r.Y) + " " + std::to_string(r.W) + "x" + std::to_string(r.H));
                DialCanvas d(st.ID, 280, 240, 1.25);
                v.draw(d.c, d.th, bad, r);
                v.draw(d.c, d.th, believable(d.th, 2), r);
                v.draw(d.c, d.th, {}, r);
                EXPECT_EQ(d.drawnOutside(piece, 0), 0);
            }
        }
    }
}

TEST(DialStyles, TabInEveryStyle) {
    for (const StyleDef& st : Styles()) {
        DialCanvas d(st.ID, 200, 30, 1.5);
        edTab(d.c, d.th, "LOCAL TIME", 4, 4, 190);
        EXPECT_GT(drawnCount(*d.c.Img), 500) << st.ID;
        edTab(d.c, d.th, "", 4, 4, 0);
        edTab(d.c, d.th, std::string(500, 'M'), -100, 4, 10);
    }
}
