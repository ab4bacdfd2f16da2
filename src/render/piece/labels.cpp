// The title and sub-title of a piece, one branch per style, and the liberty
// style's row of arrows.
#include <algorithm>
#include <array>
#include <cstdint>

#include "gfx/canvas/patch_cache.h"
#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "render/dials/dials.h"
#include "render/piece/faces.h"
#include "render/piece/painters.h"

namespace {

// The sub-title shortened to the room it has, then drawn. It changes
// seldom, so its picture is kept.
void subTitle(Canvas& c, const PTheme& th, std::string_view sub, Color col, double maxW, double size, double x,
              double y, double tracking) {
    thread_local PatchCache subs(size_t(1) << 20);
    PatchKey key;
    // Whatever the drawing below reads has to be in the key: a value left out would bring back an
    // old picture when it alone changes. maxW counts too, since it decides where the text is cut.
    key.add(sub).add(th.FSub).add(col).add(maxW).add(size).add(x).add(y).add(tracking);
    subs.lay(c, std::move(key), [&](Canvas& on) {
        Text(on, th.FSub, ellipsizeTracked(on, th.FSub, sub, size, maxW, tracking), col, 0, size, x, y, tracking);
    });
}

void libertyLabel(Canvas& c, const PTheme& th, std::string_view title, std::string_view sub, double X, double Y,
                  double W, double H) {
    const double tw = Measure(c, th.FLabel, title, 13, 1.2);
    // The right edge slants, its foot 8 units past its top. The text starts 8 units into the plate
    // and ends 10 before the top right corner.
    const std::array<P, 4> tab = {P{X + 4, Y}, P{X + 4 + tw + 18, Y}, P{X + 4 + tw + 26, Y + 18}, P{X + 4, Y + 18}};
    c.Poly(tab, th.A);
    Text(c, th.FLabel, title, libertyInk, 0, 13, X + 12, Y + 14, 1.2);
    const Color ink = lerpA(th.Text, 0.75);
    double b = X + tw + 40;
    for (int code : arrowCode(title)) {
        // The row stops at the first arrow whose 10 units would pass the right edge. With tw = 60
        // and W = 140 arrows start 100, 113 and 126 units from X; 139 + 10 is too far.
        if (b + 10 > X + W) break;
        arrowGlyph(c, code, ink, b + 5, Y + 9);
        b += 13;
    }
    c.HLine(lerpA(th.A, 0.4), X + 4, X + W, Y + 20);
    if (!sub.empty() && H > 26) subTitle(c, th, upperText(sub), th.Text3, W - 8, 12, X + 6, Y + 34, 0.6);
}

void blueprintLabel(Canvas& c, const PTheme& th, std::string_view title, std::string_view sub, double X, double Y,
                    double W, double H) {
    // Text draws the title and returns its width, which sets the length of the double underline.
    const double tw = Text(c, th.FLabel, title, th.Text, 0, 11.5, X + 2, Y + 12, 1.8);
    c.HLine(White(0.85), X + 2, X + 2 + tw, Y + 15.5);
    c.HLine(White(0.85), X + 2, X + 2 + tw, Y + 17.5);
    if (!sub.empty() && H > 24) subTitle(c, th, "REF: " + upperText(sub), th.Text3, W - 4, 9.5, X + 2, Y + 31, 0.3);
}

void synthLabel(Canvas& c, const PTheme& th, std::string_view title, std::string_view sub, double X, double Y,
                double W, double H) {
    Text(c, th.FLabel, title, th.Text2, 0, 12, X + 1, Y + 13, 1.6);
    if (!sub.empty() && H > 24) subTitle(c, th, upperText(sub), th.Text3, W - 4, 9.5, X + 1, Y + 29, 0.6);
}

}  // namespace

std::string ellipsizeTracked(const Canvas& c, const Font* font, std::string_view text, double size, double maxW,
                             double tracking) {
    std::string out = Ellipsize(c, font, text, size, maxW);
    // Each round asks for less room by what the tracking still adds; the room
    // shrinks by at least half a unit, so this ends.
    for (double room = maxW; !out.empty();) {
        // maxW stays the target while room is what Ellipsize is asked for: with maxW = 100 and a
        // tracked width of 106, the next try gets 94.
        const double over = Measure(c, font, out, size, tracking) - maxW;
        if (over <= 0) break;
        room -= std::max(over, 0.5);
        // Cut again from the whole text, not from out, which may already end in an ellipsis.
        out = Ellipsize(c, font, text, size, room);
    }
    return out;
}

bool labelExtra(Canvas& c, const PTheme& th, std::string_view title, std::string_view sub, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    if (isStyle(th, "liberty"))
        libertyLabel(c, th, title, sub, X, Y, W, H);
    else if (isStyle(th, "blueprint"))
        blueprintLabel(c, th, title, sub, X, Y, W, H);
    else if (isStyle(th, "synth"))
        synthLabel(c, th, title, sub, X, Y, W, H);
    else
        return false;
    return true;
}

void drawLabel(Canvas& c, const PTheme& th, std::string_view title, std::string_view sub, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    if (labelExtra(c, th, title, sub, r)) return;
    // Strictly more than 24: the 24-unit label of systems() and the 22 units above a dial show the
    // title alone, as the sub-title's baseline lies 27 or 29 units down.
    const bool withSub = !sub.empty() && H > 24;
    if (isStyle(th, "hud")) {
        edTab(c, th, title, X, Y, W);
        if (!sub.empty() && H > 26)
            subTitle(c, th, upperText(sub), th.Text2, W - 2, 11, X + 1, Y + 31, 0.6);
    } else if (isStyle(th, "term")) {
        Text(c, th.FLabel, "[ " + std::string(title) + " ]", th.Text, 0, 18, X + 2, Y + 12, 0);
        if (withSub) subTitle(c, th, lowerText(sub), th.Text3, W - 8, 16, X + 4, Y + 29, 0);
    } else if (isStyle(th, "gauge")) {
        Text(c, th.FLabel, title, th.Text2, 0, 10.5, X + 2, Y + 12, 1.6);
        if (withSub) subTitle(c, th, sub, th.Text3, W - 4, 9.5, X + 2, Y + 27, 0);
    } else if (isStyle(th, "minimal")) {
        Text(c, th.FLabel, title, th.Text2, 0, 10, X, Y + 11, 2.6);
        if (withSub) subTitle(c, th, sub, th.Text3, W - 4, 10.5, X, Y + 27, 0);
    } else {  // glass, and any style without a label of its own
        c.Circle(lerpA(th.A, 0.18), X + 4, Y + 7, 6.5);
        c.Circle(th.A, X + 4, Y + 7, 3.4);
        Text(c, th.FLabel, title, th.Text2, 0, 10.5, X + 15, Y + 11, 1.4);
        if (withSub) subTitle(c, th, sub, th.Text3, W - 4, 10.5, X, Y + 29, 0);
    }
}

// The arrows come from a hash of the title's bytes, so a title keeps its arrows from one render to
// the next. An empty title leaves the starting hash and gets five: 0, 2, 3, 2, 3.
std::vector<int> arrowCode(std::string_view title) {
    uint32_t h = 2166136261u;  // 32-bit FNV-1a
    for (char ch : title) {
        // The cast keeps a byte above 127 from being sign-extended where char is signed, which
        // would change the hash between platforms.
        h ^= uint8_t(ch);
        h *= 16777619u;
    }
    // The remainder is 0 to 2, with bit 2 clear, so the OR adds 4: four to six arrows.
    const int count = int(h % 3) | 4;
    std::vector<int> codes(count);
    // Two bits an arrow, from bit 3 up; a sixth reads bits 13 and 14.
    for (int i = 0; i < count; ++i) codes[i] = int((h >> (2 * i + 3)) & 3);
    return codes;
}

// The code counts quarter turns: 0 up, 1 right, 2 down, 3 left. (x, y) is the centre, and no turn
// reaches more than 5 units from it along either axis, which the spacing in libertyLabel relies
// on.
void arrowGlyph(Canvas& c, int code, Color col, double x, double y) {
    static constexpr std::array<P, 7> up = {P{0, -5}, P{4.5, 0}, P{1.6, 0}, P{1.6, 5},
                                            P{-1.6, 5}, P{-1.6, 0}, P{-4.5, 0}};
    std::array<P, 7> pts;
    for (size_t i = 0; i < up.size(); ++i) {
        const P p = up[i];
        P q;  // quarter turns, clockwise on screen
        switch (code & 3) {
            case 0: q = p; break;
            case 1: q = {-p.Y, p.X}; break;
            case 2: q = {-p.X, -p.Y}; break;
            default: q = {p.Y, -p.X}; break;
        }
        pts[i] = {x + q.X, y + q.Y};
    }
    c.Poly(pts, col);
}
