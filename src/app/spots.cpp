#include <algorithm>
#include <climits>
#include <cmath>

#include "app/widgets.h"
#include "core/catalogue.h"

namespace {

// A saved position may lie anywhere in the 32-bit range: the far edges
// stop at its end instead of wrapping round.
int32_t farEdge(int32_t from, int32_t size) {
    return int32_t(std::clamp<int64_t>(int64_t(from) + size, INT32_MIN, INT32_MAX));
}

bool onSomeMonitor(const PieceCfg& p, SizePx size) {
    plat::IRect r{p.X, p.Y, farEdge(p.X, size.W), farEdge(p.Y, size.H)};
    return plat::monitorFromRect(r, false).has_value();
}

}  // namespace

std::map<int64_t, plat::Point> defaultSpots(app& a, bool force) {
    const plat::IRect work = primaryWork();
    const double dpi = systemDPI();
    const double s = a.cfg.Scale * dpi / 96;
    const int32_t margin = int32_t(std::floor(24 * s));
    const int32_t gap = int32_t(std::floor(10 * s));

    std::map<int64_t, plat::Point> spots;
    int32_t colRight = work.right - margin;
    int32_t y = work.top + margin;
    int32_t colWidth = 0;
    for (const auto& p : pieces(a.cfg)) {
        const SizePx size = sizePx(*p, dpi, a.cfg);
        if (!force && p->Placed && onSomeMonitor(*p, size)) continue;
        // A new column once this one holds something and the piece would
        // cross the bottom margin; a column's first piece always stays.
        if (y + size.H > work.bottom - margin && y > work.top + margin) {
            y = work.top + margin;
            colRight -= gap + colWidth;
            colWidth = 0;
        }
        colWidth = std::max(colWidth, size.W);
        const plat::Point slot{colRight - size.W, y};
        if (force || !p->Placed) {
            p->X = slot.x;
            p->Y = slot.y;
            p->Placed = true;
        } else {
            spots[p->ID] = slot;  // off every screen: shown here, saved place kept
        }
        y += size.H + gap;
    }
    return spots;
}

void resetLayout(app& a) {
    for (const auto& p : pieces(a.cfg)) p->W = p->H = 0;
    defaultSpots(a, true);
    for (auto& [id, w] : a.widgets) plat::moveWindow(w.hwnd, {w.p->X, w.p->Y});
    save(a);
}

void placeNear(const app& a, PieceCfg& p) {
    const plat::Point c = plat::cursorPos();
    const SizePx size = sizePx(p, systemDPI(), a.cfg);
    const plat::IRect work = monitorFor({c.x, c.y, c.x + 1, c.y + 1}).work;
    // The right and bottom edges win when the piece is larger than the area.
    p.X = std::min(work.right - size.W, std::max(work.left, c.x + 16));
    p.Y = std::min(work.bottom - size.H, std::max(work.top, c.y + 16));
    p.Placed = true;
}
