// The edit-mode overlay: a dashed outline round the piece and round each
// part, a grip tag per part for detaching it, and the resize handle.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/catalogue.h"
#include "gfx/color/color_ops.h"
#include "gfx/text/fonts.h"
#include "gfx/text/text.h"
#include "render/piece/painters.h"
#include "render/piece/piece.h"

namespace {

// Draws the edit decorations over a piece and records where its handles lie. drawEdit outlines the
// piece, then pairs each part name with its rectangle and has gripTag draw and record a tag, and
// finishes with the resize handle, which therefore covers any tag beneath it. Drawing uses logical
// units, but the rectangles stored in PieceOut are multiplied by the canvas scale.
constexpr Color black(uint8_t alpha) { return {0, 0, 0, alpha}; }

Color withAlpha(Color c, uint8_t alpha) {
    c.A = alpha;
    return c;
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return out;
}

Rect scaled(Rect r, double s) { return {r.X * s, r.Y * s, r.W * s, r.H * s}; }

// Tag geometry, logical units.
constexpr double kTagH = 12, kTagPad = 18, kTagSize = 8, kTagTracking = 0.6;

void gripTag(Canvas& c, Color col, std::string_view part, bool clock, Rect r, PieceOut& out) {
    const Font* semi = c.F ? c.F->Semi : nullptr;
    const std::string tag = upper(PartName(part, clock));
    const double m = Measure(c, semi, tag, kTagSize, kTagTracking);
    // The tag ends 2 units past the part's right edge, but never starts left of 2. With m = 30 it
    // is 48 wide: a part from 10 to 110 puts it at 64, while one from 10 to 30 would give -16 and
    // gets 2.
    const double K = std::max(2.0, r.X + r.W + 2 - (m + kTagPad)), T = r.Y - 2;
    c.RoundRect(withAlpha(col, 234), K, T, m + kTagPad, kTagH, 3);
    // Six grip dots fill the first 12 units; the text starts there, leaving 6 of the 18 units of
    // padding on its right.
    for (double dx : {5.0, 8.0})
        for (double dy : {3.0, 6.0, 9.0}) c.Circle(black(200), K + dx, T + dy, 0.8);
    Text(c, semi, tag, black(230), 0, kTagSize, K + 12, T + 8.8, kTagTracking);
    // Keyed by the part's own name, not the upper-case tag. Entries of skipped parts are not
    // removed here, so the caller decides whether to start with an empty PieceOut.
    out.Grips[std::string(part)] = scaled({K, T, m + kTagPad, kTagH}, c.S);
}

}  // namespace

void drawEdit(Canvas& c, const PTheme&, const PieceCfg& p, bool inside, bool, bool selected, PieceOut& out,
              double W, double H, Rect label, Rect value, Rect graph) {
    // The alpha of 255 is only a placeholder: each use below replaces it through withAlpha.
    const Color col = selected ? HSL(255, 50, 0.95, 0.60) : HSL(255, 200, 0.90, 0.65);
    dashedRect(c, withAlpha(col, 229), {1, 1, W - 2, H - 2}, 1.2);

    // A piece with a single part has nothing to detach, so it gets no part outlines or tags.
    if (p.Parts.size() > 1) {
        const bool clock = p.Source == "clock";
        // Must follow the order of PartOrder(), since one index reads both, and that list must not
        // grow beyond these three.
        const Rect rects[] = {label, value, graph};
        for (size_t i = 0; i < PartOrder().size(); ++i) {
            const std::string_view part = PartOrder()[i];
            const Rect r = rects[i];
            if (!p.Has(part) || r.Empty() || (part == "value" && inside)) continue;
            dashedRect(c, withAlpha(col, 114), r.Inset(-2), 0.8);
            gripTag(c, col, part, clock, r, out);
        }
    }

    const P handle[] = {{W - 2, H - 16}, {W - 2, H - 2}, {W - 16, H - 2}};
    c.Poly(handle, withAlpha(col, 229));
    const P line1[] = {{W - 6, H - 11}, {W - 11, H - 6}};
    const P line2[] = {{W - 6, H - 7}, {W - 7, H - 6}};
    c.Stroke(line1, black(200), 1);
    c.Stroke(line2, black(200), 1);
    // The whole 14-unit square round the triangle is recorded. For W = 200, H = 100 at scale 1.5
    // it is 276, 126, 21, 21.
    out.Size = scaled({W - 16, H - 16, 14, 14}, c.S);
}

void dashedRect(Canvas& c, Color col, Rect r, double lineWidth) {
    const double x = r.X, y = r.Y, w = r.W, h = r.H;
    constexpr double dash = 5, gap = 4;
    // Top left to right, right downwards, bottom right to left, left upwards;
    // each side starts its pattern afresh at its first corner.
    const P corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    for (int side = 0; side < 4; ++side) {
        const P a = corners[side], b = corners[side + 1];
        const double len = std::hypot(b.X - a.X, b.Y - a.Y);
        // A zero length would divide by zero below, and an infinite one would keep the dash loop
        // from ending.
        if (!(len > 0 && std::isfinite(len))) continue;
        const double ux = (b.X - a.X) / len, uy = (b.Y - a.Y) / len;
        // The last dash is cut at the corner: a side of 20 gets 0 to 5, 9 to 14 and 18 to 20.
        for (double from = 0; from < len; from += dash + gap) {
            const double to = std::min(from + dash, len);
            const P seg[] = {{a.X + ux * from, a.Y + uy * from}, {a.X + ux * to, a.Y + uy * to}};
            c.Stroke(seg, col, lineWidth);
        }
    }
}
