// The settings window's frame: title, close button, tabs, the page, the
// footer buttons, and the background the content is laid over.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "core/num.h"
#include "gfx/color/color_ops.h"
#include "gfx/text/fonts.h"
#include "gfx/text/text.h"
#include "render/settings/settings.h"
#include "render/settings/settings_builder.h"
#include "render/settings/settings_theme.h"

namespace {

// The content is drawn before its height is known, so it goes on a canvas
// tall enough for the longest page and only the used rows are kept.
constexpr double scratchHeight = 1200;

constexpr std::string_view tabTitles[] = {"LOOK", "WIDGET", "ADD", "SYSTEM", "UPDATES"};

void titleBar(sp& b) {
    const double w = Text(b.c, b.fonts.Semi, "Pelmar", b.th.Text, 0, 16, sp::left, 33, 0);
    Text(b.c, b.fonts.Regular, "desktop widgets", b.th.Text3, 0, 11.5, sp::left + w + 8, 33, 0);
    // Recorded first so that every control wins over it.
    b.hit("drag", 0, 0, 392, 50);

    if (b.hot("close")) b.c.Circle({255, 255, 255, 25}, 412, 28, 13);
    const P down[] = {{407.5, 23.5}, {416.5, 32.5}}, up[] = {{416.5, 23.5}, {407.5, 32.5}};
    b.c.Stroke(down, b.th.Text2, 1.5);
    b.c.Stroke(up, b.th.Text2, 1.5);
    b.hit("close", 396, 12, 428, 44);
}

void tabs(sp& b) {
    double x = sp::left;
    for (int i = 0; i < int(std::size(tabTitles)); ++i) {
        const std::string_view title = tabTitles[i];
        const std::string id = "tab:" + FormatInt(i);
        const double tw = Measure(b.c, b.fonts.Semi, title, 11, 1.4) + 26;
        // A tab with a slanted right edge.
        const P shape[] = {{x, 52}, {x + tw, 52}, {x + tw + 6, 76}, {x, 76}};
        const bool selected = i == b.st.Tab;
        if (selected) b.c.Poly(shape, b.th.Accent);
        else if (b.hot(id)) b.c.Poly(shape, {255, 255, 255, 20});
        Text(b.c, b.fonts.Semi, title, selected ? sp::ink : b.th.Text2, 0, 11, x + 13, 68.5, 1.4);
        b.hit(id, x, 52, x + tw + 6, 76);
        x += tw + 10;
    }
    b.c.HLine(lerpA(b.th.Accent, 0.6), sp::left, sp::right, 78);
}

void page(sp& b) {
    switch (b.st.Tab) {
        case 0: b.tabLook(); break;
        case 1: b.tabWidget(); break;
        case 2: b.tabAdd(); break;
        case 3: b.tabSystem(); break;
        default: b.updates(); break;
    }
}

void footer(sp& b) {
    b.y += 8;
    b.c.HLine({255, 255, 255, 17}, 0, sp::width, b.y);
    b.y += 14;
    b.buttons({{"edit", b.st.Edit ? "Leave edit mode" : "Edit mode"}, {"reset", "Reset layout"}, {"done", "Done"}},
              true);
}

// The window's body: a rounded rectangle darkening from top to bottom, with
// a faint outline. Every pixel of a row has the same colour, and the canvas
// is still transparent, where blending a colour at full coverage gives the
// same premultiplied pixel every time: runs of full coverage (all of a row
// but its ends) are filled with that pixel instead of blending each one.
Canvas background(const Fonts& fonts, const Config& cfg, double hue, double height, double scale) {
    Canvas bg = NewCanvas(&fonts, sp::width, height, scale);
    Image& img = *bg.Img;
    Polys shape;
    rrPoly(bg, shape, 0, 0, sp::width, height, 16);
    if (CoverageRaster* r = canvas_detail::rasterize(img, shape)) {
        const double rows = height * scale;
        CoverageRow row;
        while (r->next(row)) {
            const Color col = HSL(250, hue, 0.22 * cfg.Sat, 0.12 - 0.05 * double(row.Y) / rows);
            // blendPx's result for full coverage over a transparent pixel.
            const auto premul = [&](uint8_t ch) { return uint8_t((unsigned(col.A) * ch + 127) / 255); };
            const uint8_t full[4] = {premul(col.R), premul(col.G), premul(col.B), col.A};
            for (const CoverageSpan& s : row.Spans) {
                if (s.Mask || s.Cov != 255) {
                    for (int x = s.X; x < s.X + s.N; ++x) blendPx(img, x, row.Y, col, s.at(x));
                    continue;
                }
                uint8_t* px = img.at(s.X, row.Y);
                for (int i = 0; i < s.N; ++i, px += 4) std::memcpy(px, full, 4);
            }
        }
    }
    bg.RoundRing({255, 255, 255, 30}, 0, 0, sp::width, height, 16, 1);
    return bg;
}

// The content canvas, kept per thread and cleared after each use: a fresh
// one would cost megabytes of zeroed memory on every mouse move. It holds
// nothing from one render to the next.
Canvas& scratch(const Fonts& fonts, double scale) {
    thread_local Canvas c;
    if (!c.Img || c.S != scale) c = NewCanvas(&fonts, sp::width, scratchHeight, scale);
    c.F = &fonts;
    return c;
}

}  // namespace

SettingsOut RenderSettings(const Config& cfg, const Fonts& fonts, double scale, const UIState& st) {
    const Theme th = uiTheme(cfg);
    Canvas& content = scratch(fonts, scale);
    sp b(content, fonts, cfg, th, st, scale);

    titleBar(b);
    tabs(b);
    b.y = 86;
    page(b);
    footer(b);

    const double height = b.y + 18;
    Canvas out = background(fonts, cfg, th.Hue, height, scale);
    // Only the top `height` units are kept: the image is exactly that tall,
    // and the composite stops where it ends, leaving the scratch transparent
    // for the next render.
    overPremulTake(*out.Img, content.Img->Pix);
    return {out.Img, std::move(b.hits)};
}
