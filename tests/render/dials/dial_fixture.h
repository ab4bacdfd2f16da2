// A canvas and theme for probing the dial visuals, with series built from a
// plain colour so that a probe can tell fill, track and warning apart.
#pragma once

#include <cmath>
#include <limits>
#include <numbers>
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

inline constexpr double pi = std::numbers::pi;
inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();
inline constexpr Color blue{0, 0, 255, 255};
inline constexpr Color green{0, 255, 0, 255};

inline series dialSeries(double cur, Color col = blue, bool warn = false) {
    series s;
    s.cur = cur;
    s.hist = {cur};
    s.num = "42";
    s.unit = "%";
    s.col = col;
    s.warn = warn;
    return s;
}

// The angle of a value on the 270° scale of the ring and the needle.
inline double onScale(double v) { return 3 * pi / 4 + v * 3 * pi / 2; }

struct DialCanvas : PieceCanvas {
    using PieceCanvas::PieceCanvas;
    using PieceCanvas::at;

    Px at(P p) const { return at(p.X, p.Y); }
    // The pixel at radius r and angle a about (cx, cy).
    Px polar(double cx, double cy, double r, double a) const {
        return at(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    // The brightest red channel in a logical box: text and white marks
    // stand out against the dark and blue shapes of these tests.
    int brightest(double x0, double y0, double x1, double y1) const {
        int best = 0;
        for (int y = int(std::floor(y0 * c.S)); y < int(std::ceil(y1 * c.S)); ++y)
            for (int x = int(std::floor(x0 * c.S)); x < int(std::ceil(x1 * c.S)); ++x)
                if (x >= 0 && y >= 0 && x < c.Img->W && y < c.Img->H) best = std::max(best, pixel(c, x, y).R);
        return best;
    }
};

// What a probe found, judged by the dominant channel of a test colour.
inline bool isBlue(Px p) { return p.B >= 200 && p.R < 60 && p.G < 60 && p.A >= 200; }
inline bool isGreen(Px p) { return p.G >= 200 && p.R < 60 && p.B < 60 && p.A >= 200; }
// The warning colour, HSL(2°, 0.85, 0.58): a strong red.
inline bool isWarn(Px p) { return p.R >= 200 && p.G < 100 && p.B < 100 && p.A >= 200; }
// A faint wash of a colour: drawn, but far from opaque.
inline bool isFaint(Px p) { return p.A > 0 && p.A < 80; }
