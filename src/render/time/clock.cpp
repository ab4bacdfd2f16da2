// The clock face: a seconds or minute visual, the time, and the date line.
#include <algorithm>
#include <utility>
#include <array>
#include <cmath>
#include <numbers>

#include "gfx/canvas/patch_cache.h"
#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "render/dials/dials.h"
#include "render/graphs/graph_batch.h"
#include "render/piece/faces.h"
#include "render/piece/painters.h"
#include "render/time/time_faces.h"
#include "render/time/time_text.h"

namespace {

// Where the clock is in the current minute and hour.
struct ClockNow {
    Civil t;
    double minuteFrac = 0;  // of the current minute, seconds' fraction included
    double hourFrac = 0;
};

ClockNow clockNow(const LocalTime& now) {
    ClockNow n;
    n.t = now.civil();
    n.minuteFrac = (n.t.Second + now.Nano / 1e9) / 60;
    n.hourFrac = (n.t.Minute + n.minuteFrac) / 60;
    return n;
}

// 60 segments, lit up to and including the current second.
void secondsLED(Canvas& c, const PTheme& th, int second, Rect g) {
    const double s = (g.W - 94.4) / 60;
    if (s <= 0) return;
    const double b = g.Y + g.H;
    const double slant = isStyle(th, "hud") ? 2 : 0;
    const Color dim = lerpA(th.A, 0.14);
    // The row has one picture a second, the same each minute: each is kept
    // as a patch. The clock's visual is drawn first, onto a transparent
    // layer, where the patch lays the drawing to the bit.
    thread_local PatchCache rows(size_t(4) << 20);
    PatchKey key;
    key.add(second).add(g).add(slant).add(th.A);
    rows.lay(c, std::move(key), [&](Canvas& on) {
        // The lit segments in one fill and the others in another: the gaps
        // keep them apart, and two fills cost less than sixty.
        for (const bool lit : {true, false}) {
            ShapeBatch segs(on);
            for (int i = 0; i < 60; ++i) {
                if ((i <= second) != lit) continue;
                const double x = g.X + i * (1.6 + s);
                const double h = std::min(g.H, 10.0) + (i % 5 == 0 ? 3 : 0);
                const std::array<P, 4> seg = {P{x, b}, P{x + s, b}, P{x + s + slant, b - h}, P{x + slant, b - h}};
                segs.poly(seg);
            }
            segs.fill(lit ? th.A : dim);
        }
    });
}

// 60 radial ticks around a dial, lit up to and including the current second.
void secondsRing(Canvas& c, const PTheme& th, int second, Rect g) {
    const double cx = g.X + g.W / 2, cy = g.Y + g.H / 2, R = g.W / 2 - 4;
    if (R <= 0) return;
    const double width = std::max(1.4, 0.025 * R);
    const Color dim = lerpA(th.A, 0.16);
    for (int i = 0; i < 60; ++i) {
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 30;
        const double inner = R - (i % 5 == 0 ? 0.12 : 0.07) * R;
        const std::array<P, 2> tick = {P{cx + inner * std::cos(a), cy + inner * std::sin(a)},
                                       P{cx + R * std::cos(a), cy + R * std::sin(a)}};
        c.Stroke(tick, i <= second ? th.A : dim, width);
    }
}

// Cells 9 units wide filling up over the minute.
void minuteBlocks(Canvas& c, const PTheme& th, double minuteFrac, Rect g) {
    const int n = int(std::floor(g.W / 9));
    if (n <= 0) return;
    const int lit = int(std::lround(minuteFrac * n));
    const double cw = g.W / n, h = 0.8 * std::min(g.H, 18.0), b = g.Y + g.H;
    const Color dim = lerpA(th.A, 0.18);
    for (int i = 0; i < n; ++i) {
        const double x0 = g.X + i * cw + 0.8, x1 = g.X + (i + 1) * cw - 0.8;
        c.RoundRect(i < lit ? th.A : dim, x0, b - h, x1 - x0, h, 0);
    }
}

void minuteBar(Canvas& c, const PTheme& th, double minuteFrac, Rect g) {
    const double b = g.Y + g.H;
    c.RoundRect(lerpA(th.Text, 0.12), g.X, b - 4, g.W, 2.5, 1.25);
    if (minuteFrac > 0.004) {
        const double x = g.X + minuteFrac * g.W;
        c.RoundRect(th.A, g.X, b - 4, minuteFrac * g.W, 2.5, 1.25);
        c.Circle(lerpA(th.A, 0.25), x, b - 2.75, 4.5);
    }
}

void clockVisual(Canvas& c, const PTheme& th, std::string_view visual, const Data& d, const ClockNow& n, Rect g) {
    if (visual == "led")
        secondsLED(c, th, n.t.Second, g);
    else if (visual == "ring")
        secondsRing(c, th, n.t.Second, g);
    else if (visual == "blocks")
        minuteBlocks(c, th, n.minuteFrac, g);
    else if (visual == "needle")
        analogClock(c, th, d.Now, d.Secs, g);
    else
        minuteBar(c, th, n.minuteFrac, g);
}

// The time in the value rectangle, with its header, marker and seconds.
void clockValue(Canvas& c, const PTheme& th, const Data& d, const ClockTexts& tx, int second, Rect v) {
    const bool term = isStyle(th, "term");
    if (isStyle(th, "liberty")) {
        labelExtra(c, th, "MISSION CLOCK", "", {v.X, v.Y, v.W, 20});
        v.Y += 26;
        v.H -= 26;
    } else if (isStyle(th, "hud")) {
        edTab(c, th, d.Galactic ? "GALACTIC TIME" : "LOCAL TIME", v.X, v.Y, v.W);
        v.Y += 22;
        v.H -= 22;
    }
    const std::string text = term ? termClockText(tx, d.Secs) : tx.time;
    const double most = isStyle(th, "minimal") ? 84 : 72;
    const double room = d.Secs && !term ? 0.42 * v.H : 0;
    double r = fitSize(c, th.FValue, text, v.W - room, 1.1 * v.H, most);
    if (term) {
        // The block cursor after the text (0.4·r + 2 with its gaps) stays
        // inside the rectangle too; text and cursor both scale with r.
        const double need = Measure(c, th.FValue, text, r, 0) + 0.4 * r;
        if (need + 2 > v.W && need > 0) r *= std::max(0.0, v.W - 2) / need;
    }
    const double base = v.Y + v.H / 2 + 0.36 * r;
    const double x1 = v.X + valueText(c, th, th.FValue, text, th.Text, r, v.X, base, 0, 0) + 0.08 * r;
    if (term) {
        // A block cursor that blinks with the tick.
        if (second % 2 == 0) c.RoundRect(th.A, x1 + 2, base - 0.62 * r, 0.32 * r, 0.62 * r, 0);
        return;
    }
    // The marker stands above the seconds.
    if (!tx.marker.empty()) Text(c, th.FLabel, tx.marker, th.Text2, 0, 0.17 * r, x1 + 1, base - 0.56 * r, 1.2);
    if (d.Secs) Text(c, th.FNum, tx.secs, th.A, 0, 0.33 * r, x1, base, 0);
}

// The time written inside a ring dial; a needle dial shows it with hands.
void clockValueInDial(Canvas& c, const PTheme& th, const Data& d, const ClockTexts& tx, std::string_view visual,
                      Rect v) {
    if (visual != "ring") return;
    const double s = 0.24 * v.W, cx = v.X + v.W / 2, mid = v.Y + v.H / 2;
    valueText(c, th, th.FValue, tx.time, th.Text, s, cx, mid + 0.33 * s, 0, 1);
    std::string under;
    if (!tx.marker.empty())
        under = tx.marker + "  " + tx.secs;
    else if (d.Secs)
        under = tx.secs;
    Text(c, th.FSub, under, th.Text3, 1, 0.32 * s, cx, mid + 0.85 * s, 1);
}

struct DateLook {
    std::string_view style;
    bool sub;  // FSub instead of FLabel
    double size, tracking;
};
constexpr std::array<DateLook, 7> dateLooks = {{
    {"hud", false, 13, 1.6},
    {"term", false, 18, 0},
    {"gauge", false, 10, 1.4},
    {"synth", false, 10.5, 1.8},
    {"liberty", true, 13, 1.2},
    {"minimal", false, 10, 3},
    {"blueprint", false, 10, 1},
}};
constexpr DateLook defaultDateLook = {"", false, 10.5, 1.6};

void dateLineAt(Canvas& c, const PTheme& th, std::string_view visual, const Data& d, const Civil& t, Rect l,
                Rect g) {
    DateLook look = defaultDateLook;
    for (const DateLook& k : dateLooks)
        if (isStyle(th, k.style)) look = k;
    const Font* font = look.sub ? th.FSub : th.FLabel;
    const bool aboveDial = (visual == "ring" || visual == "needle") && g.W > 0 && l.Y < g.Y;
    const std::string text =
        aboveDial && isStyle(th, "hud") ? shortHudDate(t) : dateLine(th.St.ID, t, d.Galactic);
    // The date holds all day: its picture is kept.
    thread_local PatchCache dates(size_t(1) << 20);
    PatchKey key;
    key.add(text).add(aboveDial).add(font).add(look.size).add(look.tracking).add(th.Text2);
    key.add(l.X).add(l.Y).add(l.W).add(l.H);
    dates.lay(c, std::move(key), [&](Canvas& on) {
        if (aboveDial) {
            double size = look.size;
            while (size > 7 && Measure(on, font, text, size, look.tracking) > l.W) size -= 0.5;
            Text(on, font, text, th.Text2, 1, size, l.X + l.W / 2, l.Y + 0.7 * l.H, look.tracking);
        } else {
            const std::string shown = ellipsizeTracked(on, font, text, look.size, l.W, look.tracking);
            Text(on, font, shown, th.Text2, 0, look.size, l.X + 1, l.Y + 0.72 * l.H, look.tracking);
        }
    });
}

}  // namespace

// Everything the clock shows follows from the visual and the data; the piece
// itself adds nothing.
void drawClock(Canvas& c, const PTheme& th, const PieceCfg&, std::string_view visual, bool inside, const Data& d,
               Rect label, Rect value, Rect graph) {
    const ClockNow n = clockNow(d.Now);
    const ClockTexts tx = clockTexts(n.t, d.Clock24);
    if (!graph.Empty()) clockVisual(c, th, visual, d, n, graph);
    if (!value.Empty()) {
        if (inside)
            clockValueInDial(c, th, d, tx, visual, value);
        else
            clockValue(c, th, d, tx, n.t.Second, value);
    }
    if (!label.Empty()) dateLineAt(c, th, visual, d, n.t, label, graph);
}
