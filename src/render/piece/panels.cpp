// The panel behind a piece, one branch per style. Drawn once per panel key
// and cached by the render pipeline, so clarity wins over speed here.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/num.h"
#include "gfx/color/color_ops.h"
#include "gfx/color/panel.h"
#include "gfx/color/theme.h"
#include "gfx/text/fonts.h"
#include "gfx/text/text.h"
#include "render/piece/faces.h"
#include "render/piece/painters.h"

namespace {

// Paints the background of a piece onto a canvas, in logical units that the canvas scale turns
// into pixels. Control enters at drawPanel, which works out the least opacity and the effective
// one, offers the job to panelExtra and otherwise picks a painter itself. Painters lay the body
// first, then texture, then edges and ornaments, so later strokes stay on top. They share no state
// beyond the canvas and the theme they are given. Shaders work in pixels, so painters multiply
// sizes by the canvas scale before comparing them with shader coordinates.
uint8_t alphaOf(double v) { return uint8_t(clampf(v, 0, 255)); }

// A polygon in logical units filled with a per-pixel shader.
template <class Sh>
void fillShaded(Canvas& c, std::span<const P> pts, Sh&& shader) {
    // The points are scaled to pixels and given one winding before filling; the shader is then
    // called with pixel positions, not logical ones.
    Polys ps;
    orient(scalePts(c, ps, pts), true);
    fillPx(c, ps, shader);
}

void hudPanel(Canvas& c, const PTheme& th, double W, double H, double e, double m) {
    // With Panel 0.55, o is 0.4125, so alpha runs from 105 at the left edge to about 68 at the
    // right. At the interactive minimum the right edge still keeps alpha 1.
    const double o = std::max(0.75 * e, m);
    const Color body = HSL(255, th.Hue, 0.6, 0.04);
    const double span = c.S * W;
    // The body fades towards the right so the accent structure reads first.
    c.RoundRectShade(
        [&](int x, int) {
            Color col = body;
            col.A = alphaOf((1 - 0.35 * x / span) * 255 * o);
            return col;
        },
        0, 0, W, H, 2);
    if (th.Panel > 0.05) {
        // The factor 2 brings the lines to full strength from Panel 0.5 on; with an opaque accent
        // that is alpha 7.
        const Color line = {th.A.R, th.A.G, th.A.B, alphaOf(std::min(1.0, 2 * th.Panel) * 0.03 * th.A.A)};
        for (double y = 2; y < H - 1; y += 2.5) c.HLine(line, 0, W, y);
    }
    c.HLine(lerpA(th.A, 0.55), 0, W, H - 1);
    const std::array<P, 4> tab = {P{0, H - 4}, P{16, H - 4}, P{19, H - 1}, P{0, H - 1}};
    c.Poly(tab, th.A);
    const std::array<P, 4> mark = {P{W - 3, H - 9}, P{W, H - 9}, P{W, H - 1}, P{W - 3, H - 1}};
    c.Poly(mark, lerpA(th.A, 0.7));
}

// No separate minimum is passed: e already includes it.
void termPanel(Canvas& c, const PTheme& th, double W, double H, double e) {
    c.RoundRect(HSL(alphaOf(e * 255), th.Hue, 0.5, 0.035), 0, 0, W, H, 6);
    c.RoundRing(lerpA(th.A, 0.18), 0, 0, W, H, 6, std::max(1.0, c.S));
}

void gaugePanel(Canvas& c, const PTheme& th, double W, double H, double e, double m) {
    const Color top = HSL(255, th.Hue, 0.06, 0.34), bottom = HSL(255, th.Hue, 0.06, 0.1);
    // The bezel never drops below 35% opacity and the face below 40%, so the instrument stays
    // visible when Panel is 0.
    const uint8_t bezelA = alphaOf(std::max(0.65 * e + 0.35, m) * 255);
    const double rows = c.S * H;
    c.RoundRectShade([&](int, int y) { return mix(top, bottom, bezelA, y / rows); }, 0, 0, W, H, 16);

    const Color inner = HSL(255, th.Hue, 0.12, 0.085), outer = HSL(255, th.Hue, 0.12, 0.035);
    const uint8_t faceA = alphaOf(std::max(0.4 + 0.6 * e, m) * 255);
    // Distances are divided by the longer side, so the mix stays below about 0.82 and the outer
    // colour is approached but not reached. A 200 by 100 panel at scale 1 has its centre at 100,
    // 35 and a reach of 200.
    const double cx = 0.5 * c.S * W, cy = 0.35 * c.S * H, reach = c.S * std::max(W, H);
    c.RoundRectShade([&](int x, int y) { return mix(inner, outer, faceA, std::hypot(x - cx, y - cy) / reach); },
                     3.5, 3.5, W - 7, H - 7, 12.5);
    // The radius 12.5 is the bezel's 16 less the inset of 3.5, which keeps both corners
    // concentric.
    c.RoundRing(White(0.1), 3.5, 3.5, W - 7, H - 7, 12.5, std::max(1.0, c.S));

    const std::array<P, 4> screws = {P{9, 9}, P{W - 9, 9}, P{9, H - 9}, P{W - 9, H - 9}};
    for (P s : screws) {
        c.Circle(White(0.16), s.X, s.Y, 2.2);
        const std::array<P, 2> slot = {P{s.X - 1.4, s.Y - 1.4}, P{s.X + 1.4, s.Y + 1.4}};
        c.Stroke(slot, Color{0, 0, 0, 160}, 0.7);
    }
}

void glassPanel(Canvas& c, const PTheme& th, double W, double H, double e) {
    Theme t{};
    const uint8_t a = alphaOf(e * 255);
    t.PanelTop = HSL(a, th.Hue, 0.28 * th.Sat, 0.115);
    t.PanelBottom = HSL(a, th.Hue, 0.3 * th.Sat, 0.055);
    // The border reaches its full 9% white at Panel 0.4 and fades with the panel below that.
    t.Border = White(0.09 * std::min(1.0, 2.5 * th.Panel));
    panel(c, W, H, t);
}

void minimalPanel(Canvas& c, const PTheme& th, double W, double H, double m) {
    // Alpha 3 is drawPanel's minimum written as a byte. It is a layer of its own, so the visible
    // fill below can follow th.Panel alone and vanish at low settings.
    if (m > 0) c.RoundRect(Color{0, 0, 0, 3}, 0, 0, W, H, 10);
    if (th.Panel > 0.02) c.RoundRect(Color{0, 0, 0, alphaOf(0.18 * th.Panel * 255)}, 0, 0, W, H, 12);
}

void libertyPanel(Canvas& c, const PTheme& th, double W, double H, double e, double m) {
    const double l = std::max(0.94 * e, m);
    // A rectangle with its top right and bottom left corners cut by 10 units.
    const std::array<P, 6> plate = {P{0, 0}, P{W - 10, 0}, P{W, 10}, P{W, H}, P{10, H}, P{0, H - 10}};
    c.Poly(plate, HSL(alphaOf(l * 255), th.Hue, 0.06, 0.085));
    if (th.Panel > 0.05) {
        const Color dot = White(0), lit = {255, 255, 255, alphaOf(6 * std::min(1.0, 1.5 * th.Panel))};
        // The pattern counts pixels, not units, so its diagonals stay four pixels apart at every
        // scale.
        fillShaded(c, plate, [&](int x, int y) { return (x + y) % 4 == 0 ? lit : dot; });
    }
    // The first corner is repeated because the stroke needs it to close the outline.
    const std::array<P, 7> outline = {plate[0], plate[1], plate[2], plate[3], plate[4], plate[5], plate[0]};
    c.Stroke(outline, lerpA(th.A, 0.28), 1);
    const std::array<P, 4> bar = {P{0, 6}, P{3, 6}, P{3, H - 14}, P{0, H - 14}};
    c.Poly(bar, th.A);

    // The tape takes 36% of the width up to 96 units: 72 on a 200 unit panel, the cap from about
    // 267.
    const double sw = std::min(96.0, 0.36 * W);
    c.RoundRect(libertyInk, 16, H - 7, sw, 4, 0);
    hatch(c, th.A, 16, H - 7, sw, 4, 6, 3);
    Text(c, c.F ? c.F->CondS : nullptr, serial(th.Hue), lerpA(th.Text3, 0.9), 2, 8, W - 8, H - 3.5, 1);
}

void blueprintPanel(Canvas& c, const PTheme& th, double W, double H, double e, double m) {
    const double l = std::max(0.3 + 0.7 * e, m);
    // Saturation is proportional to th.Sat, with 0.75 giving 0.62.
    c.RoundRect(HSL(alphaOf(l * 255), th.Hue, th.Sat * 0.62 / 0.75, 0.31), 0, 0, W, H, 3);
    const Color major = {255, 255, 255, alphaOf(0.12 * l * 255)}, minor = {255, 255, 255, alphaOf(0.055 * l * 255)};
    // Every fifth line, at 40, 80 and so on, is a major one. Counting from 8 leaves the panel's
    // own edge to the rings.
    for (int x = 8; x < W; x += 8) c.VLine(x % 40 == 0 ? major : minor, x, 1, H - 1);
    for (int y = 8; y < H; y += 8) c.HLine(y % 40 == 0 ? major : minor, 1, W - 1, y);
    c.RoundRing(White(0.85), 0, 0, W, H, 3, std::max(1.5, 1.5 * c.S));
    c.RoundRing(White(0.35), 4, 4, W - 8, H - 8, 0, std::max(1.0, 0.8 * c.S));
    const Color cross = {255, 255, 255, 204};
    // The crosses sit on the corners of the inner ring; arms of 3 units around a 4 unit inset stay
    // inside the panel.
    for (P k : std::array<P, 4>{P{4, 4}, P{W - 4, 4}, P{4, H - 4}, P{W - 4, H - 4}}) {
        const std::array<P, 2> across = {P{k.X - 3, k.Y}, P{k.X + 3, k.Y}};
        const std::array<P, 2> down = {P{k.X, k.Y - 3}, P{k.X, k.Y + 3}};
        c.Stroke(across, cross, 1);
        c.Stroke(down, cross, 1);
    }
}

// A sunset over a perspective floor, behind everything of the synth style.
void synthScenery(Canvas& c, const PTheme& th, double W, double H) {
    const double k = std::min(1.0, 1.6 * th.Panel);
    const double r = std::min(0.16 * H, 26.0), g = 0.6 * H;
    // This leaves 14 units between the sun and the right edge.
    const double sx = W - r - 14;
    const Color gold = HSL(255, 48, 1, 0.62), hot = HSL(255, th.Hue, 1, 0.6), none{};
    const uint8_t sunA = alphaOf(70 * k);
    Polys sun;
    circlePx(sun, 48, sx * c.S, g * c.S, r * c.S);
    fillPx(c, sun, [&](int, int row) {
        // Back to logical units, so the bands keep their proportions at any scale.
        const double y = row / c.S;
        if (y > g) return none;  // set below the horizon
        const double t = (y - (g - r)) / r;
        // Bands cut into the lower part of the sun.
        if (t < 0 || (t > 0.45 && int(1.2 * y) % 4 == 0)) return none;
        return mix(gold, hot, sunA, t);
    });

    c.HLine(lerpA(th.A, 0.55 * k), 0, W, g);
    const Color floor = lerpA(th.A, 0.35 * k);
    // Squaring the fraction crowds the lines near the horizon, which gives the depth. With H 100
    // they fall at about 61, 64, 70, 78, 88 and 100.
    for (int i = 1; i <= 6; ++i) c.HLine(floor, 0, W, g + (H - g) * (i / 6.0) * (i / 6.0));
    for (int i = -8; i <= 8; ++i) {
        // Rays leave the horizon close together and spread towards the bottom; from the fourth on
        // either side they end beyond the panel's edges, which fills the lower corners.
        const std::array<P, 2> ray = {P{W / 2 + i * W / 60, g}, P{W / 2 + i * W / 7, H}};
        c.Stroke(ray, floor, 0.8);
    }
}

void synthPanel(Canvas& c, const PTheme& th, double W, double H, double e) {
    const Color top = HSL(255, th.Hue - 60, 0.65, 0.12), bottom = HSL(255, th.Hue - 30, 0.75, 0.05);
    const uint8_t a = alphaOf(e * 255);
    const double rows = c.S * H;
    c.RoundRectShade([&](int, int y) { return mix(top, bottom, a, y / rows); }, 0, 0, W, H, 10);
    if (th.Panel > 0.05) synthScenery(c, th, W, H);
    // Drawn last so that the scenery's lines do not cross over the border.
    c.RoundRing(lerpA(th.A, 0.45), 0, 0, W, H, 10, std::max(1.0, c.S));
}

}  // namespace

std::string serial(double hue) {
    const double h = std::trunc(hue);
    // The remainder is taken before the cast, so a huge hue cannot overflow int, and adding 26
    // keeps a negative one in range. Hue 200 gives 18 and "LBT-S7", hue -5 gives 21 and "LBT-V7";
    // NaN or infinity gives A.
    const int k = std::isfinite(h) ? int(std::fmod(h, 26.0) + 26) % 26 : 0;
    return std::string("LBT-") + char('A' + k) + "7";
}

void drawPanel(Canvas& c, const PTheme& th, double W, double H) {
    // A layered window lets clicks through where alpha is 0, so an
    // interactive piece keeps a barely visible minimum everywhere.
    const double m = th.Interactive ? 3.0 / 255 : 0;
    const double e = std::max(th.Panel, m);
    // True means the panel is already drawn. A style matched neither there nor below gets the
    // glass panel.
    if (panelExtra(c, th, W, H, e, m)) return;
    if (isStyle(th, "hud")) return hudPanel(c, th, W, H, e, m);
    if (isStyle(th, "term")) return termPanel(c, th, W, H, e);
    if (isStyle(th, "gauge")) return gaugePanel(c, th, W, H, e, m);
    if (isStyle(th, "minimal")) return minimalPanel(c, th, W, H, m);
    glassPanel(c, th, W, H, e);
}

// Here opacity and minimum are drawPanel's e and m. False means nothing was drawn and the caller
// must still paint a panel.
bool panelExtra(Canvas& c, const PTheme& th, double W, double H, double opacity, double minimum) {
    if (isStyle(th, "liberty"))
        libertyPanel(c, th, W, H, opacity, minimum);
    else if (isStyle(th, "blueprint"))
        blueprintPanel(c, th, W, H, opacity, minimum);
    else if (isStyle(th, "synth"))
        synthPanel(c, th, W, H, opacity);
    else
        return false;
    return true;
}
