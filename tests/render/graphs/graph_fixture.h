// A canvas and theme for probing the graph visuals, series of plain test
// colours, and image comparisons: many cases check that two ways of drawing
// give the same bytes.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/styles.h"
#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"
#include "gfx/fonts_fixture.h"
#include "gfx/pixels.h"
#include "render/piece/series.h"
#include "render/piece_canvas.h"

inline constexpr Color graphRed{255, 0, 0, 255};
inline constexpr Color graphBlue{0, 0, 255, 255};

// The pixel a colour with alpha a leaves on a transparent pixel at full
// coverage (premultiplied, rounded as blending rounds).
inline Px premul(Color c, int a) {
    auto ch = [a](int v) { return (v * a + 127) / 255; };
    return {ch(c.R), ch(c.G), ch(c.B), a};
}
inline Px premul(Color c) { return premul(c, c.A); }

inline series histSeries(std::vector<double> hist, Color col = graphRed) {
    series s;
    s.cur = hist.empty() ? 0 : hist.back();
    s.hist = std::move(hist);
    s.num = "42";
    s.unit = "%";
    s.col = col;
    return s;
}

// n samples rising and falling in 0.1..0.9.
inline std::vector<double> wavyHistory(size_t n, double phase = 0) {
    std::vector<double> h(n);
    for (size_t k = 0; k < n; ++k) h[k] = 0.5 + 0.4 * std::sin(double(k) * 0.23 + phase);
    return h;
}

struct GraphCanvas : PieceCanvas {
    using PieceCanvas::PieceCanvas;
};

// The eight style ids.
inline std::vector<std::string> allStyleIDs() {
    std::vector<std::string> ids;
    for (const StyleDef& st : Styles()) ids.emplace_back(st.ID);
    return ids;
}
