// Every dial visual in every style, with ordinary and hostile input.
#include <gtest/gtest.h>

#include <functional>
#include "dial_fixture.h"
#include "render/dials/dials.h"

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

TEST(DialStyles, HostileSeriesAndRectanglesDrawWithoutFault) {
    const Rect rects[] = {
        {0, 0, 200, 160}, {0, 0, 2, 2},      {0, 0, 20, 12},        {-50, -50, 300, 300},
        {0, 0, 70, 36},   {0, 0, 3000, 40},  {0, 0, 0, 0},          {0, 0, -10, -10},
        {NaN, 0, 100, 100}, {0, NaN, 100, 100},
    };
    const std::vector<series> bad = hostile();
    for (const StyleDef& st : Styles()) {
        for (const Named& v : visuals) {
            for (const Rect& r : rects) {
                SCOPED_TRACE(std::string(st.ID) + " " + v.name + " " + std::to_string(r.W));
                DialCanvas d(st.ID, 200, 160, 1.25);
                v.draw(d.c, d.th, bad, r);
                v.draw(d.c, d.th, std::span(bad).first(1), r);
                v.draw(d.c, d.th, {}, r);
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
