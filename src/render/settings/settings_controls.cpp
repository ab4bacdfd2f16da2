// The six controls of the settings pages. Each draws at the builder's cursor
// y, records its hit and moves the cursor down by its own height.
#include <algorithm>
#include <cmath>

#include "core/num.h"
#include "gfx/color/color_ops.h"
#include "gfx/text/fonts.h"
#include "gfx/text/text.h"
#include "render/settings/settings_builder.h"
#include "render/settings/sliders.h"

namespace {

// Controls draw in unscaled units at the cursor y, while hit() multiplies the same coordinates by
// scale, so picture and mouse region agree only if both are made before y moves. The order of
// calls on a page is therefore its layout from top to bottom. Toggles and chips are told their
// state by the caller, but a slider looks up its own knob position from cfg and the selected piece
// by id. Section titles and notes record no hit.
constexpr Color whiteA(uint8_t alpha) { return {255, 255, 255, alpha}; }

// A track whose colour changes along x only: the colour of each image column
// is worked out once, not once per pixel. colourAt takes the column's
// position along the track, 0 at its start and 1 at its end.
template <class ColourAt>
void shadedTrack(Canvas& c, double ty, ColourAt colourAt) {
    const double x0 = sp::left * c.S, span = (sp::right - sp::left) * c.S;
    const int first = int(std::floor(x0)), last = int(std::ceil(x0 + span));
    // Both ends are included: at scale 1 the track runs from 20 to 420 and needs 401 entries.
    std::vector<Color> columns(size_t(last - first + 1));
    for (int px = first; px <= last; ++px) columns[size_t(px - first)] = colourAt(clampf((px - x0) / span, 0, 1));
    // The clamp keeps the index inside columns even if a pixel just outside the track is asked
    // for.
    c.RoundRectShade([&](int px, int) { return columns[size_t(std::clamp(px, first, last) - first)]; }, sp::left,
                     ty - 3, sp::right - sp::left, 6, 3);
}

}  // namespace

std::string percentText(double fraction) { return FormatFixed(fraction * 100, 0) + "%"; }

std::string degreesText(double degrees) { return FormatFixed(degrees, 0) + "\u00b0"; }

void sp::hit(std::string id, double x0, double y0, double x1, double y1, double t0, double t1) {
    // At scale 1.5 a left edge of 12 units is stored as 18 pixels; controls without a track pass 0
    // for t0 and t1, which stays 0.
    hits.push_back({std::move(id), x0 * scale, y0 * scale, x1 * scale, y1 * scale, t0 * scale, t1 * scale});
}

void sp::rowHighlight() { c.RoundRect(whiteA(11), 10, y, width - 20, 30, 8); }

void sp::section(std::string_view title) {
    Text(c, fonts.Semi, title, th.Text3, 0, 9.5, left, y + 18, 1.5);
    y += 28;
}

void sp::note(std::string_view text) {
    for (size_t from = 0;;) {
        const size_t end = text.find('\n', from);
        // On the last line end is npos, and substr cuts the oversized count to what remains. Empty
        // text still takes one line of 18 units.
        Text(c, fonts.Regular, text.substr(from, end - from), th.Text2, 0, 11.5, left, y + 14, 0);
        y += 18;
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    y += 6;
}

void sp::toggle(std::string id, std::string_view label, bool on, bool enabled) {
    if (hot(id)) rowHighlight();
    Text(c, fonts.Regular, label, enabled ? th.Text : th.Text3, 0, 12.5, left, y + 19.5, 0);
    const double x = right - 34, top = y + 6;
    if (on) {
        // The knob sits 9 units, the pill's corner radius, in from either end: centre at 411 when
        // on, 395 when off.
        c.RoundRect(lerpA(th.Accent, enabled ? 1 : 0.45), x, top, 34, 18, 9);
        c.Circle(whiteA(255), x + 25, y + 15, 6.5);
    } else {
        c.RoundRect(whiteA(33), x, top, 34, 18, 9);
        c.Circle(whiteA(191), x + 9, y + 15, 6.5);
    }
    // Recorded even when disabled: the dispatcher decides what a click does.
    hit(std::move(id), 10, y, width - 10, y + 30);
    y += 32;
}

void sp::slider(std::string id, std::string_view label, std::string_view value, SliderKind kind, double hue,
                bool dimmed) {
    const SliderRange* r = sliderRange(id);
    // An id without a range leaves the knob at the track's start.
    double k = 0;
    // Share of the range times the 400-unit track: a value a quarter of the way from Min to Max
    // gives k = 100.
    if (r) k = (SliderGet(cfg, st.Sel, id) - r->Min) / (r->Max - r->Min) * (right - left);
    // A stored value outside the range (a piece hue of 500, a file not yet
    // repaired) parks the knob at the track's end instead of off the window.
    k = clampf(k, 0, right - left);

    Text(c, fonts.Regular, label, dimmed ? th.Text2 : th.Text, 0, 12.5, left, y + 15, 0);
    Text(c, fonts.Regular, value, th.Text2, 2, 12, right, y + 15, 0);

    const double ty = y + 29;
    Color knob = th.Accent;
    // Dimming fades the label for every kind, but the track only for the hue slider.
    if (kind == hueTrack) {
        const uint8_t alpha = dimmed ? 114 : 255;
        shadedTrack(c, ty, [&](double t) { return HSL(alpha, t * 360, 0.9, 0.55); });
        knob = HSL(255, hue, 0.95, 0.55);
    } else if (kind == satTrack) {
        shadedTrack(c, ty, [&](double t) { return HSL(255, hue, t * 0.95, 0.55); });
    } else {
        c.RoundRect(th.Soft, left, ty - 2, right - left, 4, 2);
        // Never narrower than 4 units, twice the corner radius, so the fill keeps its round ends
        // at the minimum value.
        c.RoundRect(th.Accent, left, ty - 2, std::max(4.0, k), 4, 2);
    }

    const bool isHot = hot(id);
    const double radius = isHot ? 9 : 8;
    if (isHot) c.Circle(lerpA(knob, 0.18), left + k, ty, 14);
    c.Circle(whiteA(255), left + k, ty, radius);
    c.Circle(knob, left + k, ty, radius - 2.5);

    // The box is wider than the track, so a press slightly beyond either end still counts; left
    // and right are passed so a mouse x can be turned into a position on the track. id is moved
    // from here, so every lookup by id has to come earlier.
    hit(std::move(id), 12, y, width - 12, y + 42, left, right);
    y += 46;
}

void sp::chips(const std::vector<chip>& list) {
    double x = left;
    const double ring = std::max(1.0, scale);
    for (const chip& ch : list) {
        const double w = Measure(c, fonts.Regular, ch.label, 12, 0) + 24;
        // A chip that would cross the right margin starts a new row: at x = 300 a width of 130
        // would end at 430, past 420.
        if (x + w > right) {
            y += 34;
            x = left;
        }
        if (ch.on) {
            c.RoundRect(lerpA(th.Accent, 0.24), x, y, w, 26, 13);
            c.RoundRing(lerpA(th.Accent, 0.9), x, y, w, 26, 13, ring);
        } else {
            c.RoundRect(whiteA(15), x, y, w, 26, 13);
            if (hot(ch.id)) c.RoundRing(whiteA(56), x, y, w, 26, 13, ring);
        }
        Text(c, fonts.Regular, ch.label, ch.on ? th.Text : th.Text2, 1, 12, x + w / 2, y + 17.5, 0);
        hit(ch.id, x, y, x + w, y + 26);
        x += w + 7;
    }
    // Steps past the last row, 26 units of chip plus a gap of 12; an empty list moves the cursor
    // just as far.
    y += 38;
}

void sp::buttons(const std::vector<Button>& list, bool primaryLast) {
    double x = left;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& [id, label] = list[i];
        double w = Measure(c, fonts.Regular, label, 12.5, 0) + 28;
        const bool isHot = hot(id);
        if (primaryLast && i + 1 == list.size()) {
            w = std::max(w, 84.0);
            // The primary button ignores the running x and is set against the right margin; at the
            // minimum width of 84 it starts at 336. Nothing wraps here, so the other labels must
            // leave it room.
            x = right - w;
            // Hovered: a lighter accent.
            c.RoundRect(isHot ? HSL(255, th.Hue, 0.9 * th.Sat, 0.66) : th.Accent, x, y, w, 34, 10);
            Text(c, fonts.Semi, label, ink, 1, 12.5, x + w / 2, y + 21.5, 0);
        } else {
            c.RoundRect(whiteA(isHot ? 30 : 17), x, y, w, 34, 10);
            Text(c, fonts.Regular, label, th.Text, 1, 12.5, x + w / 2, y + 21.5, 0);
        }
        hit(id, x, y, x + w, y + 34);
        x += w + 8;
    }
    // Only the button height is added, so the caller supplies any gap below.
    y += 34;
}
