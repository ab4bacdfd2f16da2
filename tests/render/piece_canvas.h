// A canvas and the piece theme of one style, as a painter gets them, with
// probes in logical units. The painters' fixtures build on it.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/styles.h"
#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"
#include "gfx/fonts_fixture.h"
#include "gfx/pixels.h"

struct PieceCanvas {
    Canvas c;
    PTheme th;

    PieceCanvas(std::string_view style, double w, double h, double s = 1, double panel = 0.55,
                bool interactive = false)
        : c(NewCanvas(&testFonts(), w, h, s)),
          th(MakePTheme(StyleByID(style), interactive, testFonts(), -1, 1, panel)) {}

    // The pixel that holds the logical point.
    Px at(double x, double y) const { return pixel(c, int(std::floor(x * c.S)), int(std::floor(y * c.S))); }
    const Image& img() const { return *c.Img; }
    const std::vector<uint8_t>& bytes() const { return c.Img->Pix; }
    // Drawn pixels whose centre lies more than `margin` units outside the
    // rectangle.
    int drawnOutside(Rect r, double margin) const {
        const Image& img = *c.Img;
        int n = 0;
        for (int py = 0; py < img.H; ++py)
            for (int px = 0; px < img.W; ++px) {
                const double lx = (px + 0.5) / c.S, ly = (py + 0.5) / c.S;
                const bool inside = lx >= r.X - margin && lx <= r.X + r.W + margin && ly >= r.Y - margin &&
                                    ly <= r.Y + r.H + margin;
                if (!inside && img.at(px, py)[3] != 0) ++n;
            }
        return n;
    }
};
