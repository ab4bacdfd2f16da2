// The "hud" title tab: an accent tab with a slanted end, a hatched strip
// after it when there is room, and an underline across the whole width.
//
// A tab is the same picture tick after tick, and rasterizing its shapes and
// title again each time cost more than the rest of a label: it is kept as
// a patch. Labels are drawn first, onto a transparent layer, where the
// patch lays the drawing to the bit.
#include <algorithm>
#include <utility>

#include "gfx/canvas/patch_cache.h"
#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"
#include "gfx/text/text.h"
#include "render/dials/dials.h"

namespace {

void drawTab(Canvas& c, const PTheme& th, std::string_view text, double x, double y, double width) {
    constexpr double size = 12, tracking = 1.4, height = 17;
    const double tw = Measure(c, th.FLabel, text, size, tracking);
    const double r = x + tw + 18;
    const P tab[4] = {{x, y}, {r, y}, {r + 6, y + height}, {x, y + height}};
    c.Poly(tab, th.A);
    Text(c, th.FLabel, text, hudInk, 0, size, x + 8, y + 12.6, tracking);

    const double room = width - (tw + 30);
    if (room > 30) hatch(c, lerpA(th.A, 0.45), r + 12, y + 4, std::min(54.0, room - 4), 9, 5, 2);
    c.HLine(lerpA(th.A, 0.55), x, x + width, y + 18.5);
}

}  // namespace

void edTab(Canvas& c, const PTheme& th, std::string_view text, double x, double y, double width) {
    // A few pieces show a tab each.
    thread_local PatchCache tabs(size_t(1) << 20);
    PatchKey key;
    key.add(text).add(x).add(y).add(width).add(th.FLabel).add(th.A);
    tabs.lay(c, std::move(key), [&](Canvas& on) { drawTab(on, th, text, x, y, width); });
}
