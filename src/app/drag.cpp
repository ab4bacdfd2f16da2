/*
 * Carries out selection, zoom, snapping and the three kinds of drag on widgets. A drag lives in
 * a.drag: dragMove applies the cursor position to it on each move, and dragEnd clears it and
 * stores the result. Widgets are found again by id at each step, because one may disappear between
 * two events. Window positions are screen pixels, while a piece's W and H are logical units, so
 * sizes are divided by the widget's scale on the way in.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/interaction.h"
#include "app/settings.h"
#include "app/widgets.h"
#include "core/catalogue.h"
#include "core/styles.h"

namespace {

constexpr double kMinW = 70, kMinH = 36;  // the smallest piece, logical units

// Null when the piece has no window. The pointer ends with its widget, so look it up again after
// anything that may destroy one.
widget* widgetById(app& a, int64_t id) {
    auto it = a.widgets.find(id);
    return it != a.widgets.end() ? &it->second : nullptr;
}

// Asks the window itself, since the piece's X and Y are not updated while a move is under way.
plat::Point topLeft(const widget& w) {
    plat::IRect r = plat::windowRect(w.hwnd);
    return {r.left, r.top};
}

// A copy of the piece under a fresh id showing only `part`, appended to
// the configuration; null once the ids are used up.
std::shared_ptr<PieceCfg> splitOff(app& a, const PieceCfg& p, std::string_view part) {
    std::shared_ptr<PieceCfg> copy = appendCopy(a.cfg, p);
    if (copy) copy->Parts = {std::string(part)};
    return copy;
}

// Two parts are required so that the source keeps at least one.
bool mayDetach(const PieceCfg& p, std::string_view part) { return p.Parts.size() >= 2 && p.Has(part); }

// On the desktop layer the widgets go back under everything once the user
// has put one down.
void sendToBottom(app& a) {
    if (a.cfg.Layer != 0) return;
    for (auto& [id, w] : a.widgets) plat::setZOrder(w.hwnd, plat::ZOrder::Bottom);
}

// Where each candidate edge is measured: the nearest within reach wins, the
// earlier of two equally near.
int32_t nearestEdge(int32_t at, const std::vector<int32_t>& candidates, int32_t reach) {
    // Starting at reach + 1 lets an edge exactly at the limit win: with reach 12 and `at` 100, 112
    // is taken and 113 is not. With no candidate near enough, `at` comes back unchanged.
    int32_t best = at, bestDist = reach + 1;
    for (int32_t c : candidates) {
        int32_t d = std::abs(c - at);
        if (d < bestDist) {
            best = c;
            bestDist = d;
        }
    }
    return best;
}

}  // namespace

void select_(app& a, int64_t id) {
    if (a.sel == id) return;
    const int64_t old = a.sel;
    // Set before drawing, so that both widgets are drawn with the new selection in force.
    a.sel = id;
    if (a.edit) {
        if (widget* w = widgetById(a, old)) render(a, *w, nullptr);
        if (widget* w = widgetById(a, id)) render(a, *w, nullptr);
    }
    if (settingsOpen(a)) renderSettings(a);
}

std::string editHit(const widget& w, int32_t x, int32_t y) {
    // The right and bottom edges are outside, so two touching rectangles never claim the same
    // pixel.
    auto inside = [&](const Rect& r) { return x >= r.X && x < r.X + r.W && y >= r.Y && y < r.Y + r.H; };
    // Tested first, so the size handle wins where it overlaps a grip.
    if (inside(w.out.Size)) return "size";
    for (const std::string_view part : PartOrder()) {
        auto g = w.out.Grips.find(std::string(part));
        if (g != w.out.Grips.end() && inside(g->second)) return "grip:" + g->first;
    }
    return {};
}

void setPieceSize(app& a, widget& w, double factor) {
    // A NaN would pass through the clamp and differ from any stored size, so it would be saved in
    // the piece.
    if (!std::isfinite(factor)) return;
    // 1.27 times 20 is 25.4, rounded to 25, which gives 1.25; a factor of 5 is held at 3.
    double v = std::round(std::clamp(factor, 0.4, 3.0) * 20) / 20;
    if (std::abs(v - 1) < 0.001) v = 0;
    if (v == w.p->Size) return;
    w.p->Size = v;
    render(a, w, nullptr);
    if (settingsOpen(a)) renderSettings(a);
}

void snap(app& a, const widget& w, plat::IRect& r) {
    if (plat::keyDown(plat::kKeyShift)) return;
    // Pixels per logical unit: at 144 DPI this is 1.5, so the reach becomes 18 pixels.
    const double k = dpiFor(w.hwnd) / 96;
    const int32_t gap = int32_t(std::floor(10 * a.cfg.Scale * k));
    const int32_t reach = int32_t(std::floor(12 * k));
    const int32_t width = r.width(), height = r.height();
    const plat::IRect work = monitorFor(r).work;

    // Each candidate is a position for the left edge. Aligning right edges is expressed that way
    // too: a work area ending at 1920 and a width of 300 give 1620.
    std::vector<int32_t> lefts{work.left, work.right - width};
    std::vector<int32_t> tops{work.top, work.bottom - height};
    for (const auto& [id, other] : a.widgets) {
        if (&other == &w) continue;
        const plat::IRect o = plat::windowRect(other.hwnd);
        // In order: left edges level, right edges level, to the right of the other with a gap, to
        // its left with a gap.
        lefts.insert(lefts.end(), {o.left, o.right - width, o.right + gap, o.left - gap - width});
        tops.insert(tops.end(), {o.top, o.bottom - height, o.bottom + gap, o.top - gap - height});
    }
    // The axes are settled separately, so a widget can snap to one neighbour across and another
    // down.
    const int32_t left = nearestEdge(r.left, lefts, reach);
    const int32_t top = nearestEdge(r.top, tops, reach);
    r = {left, top, left + width, top + height};
}

void startDetach(app& a, widget& w, std::string_view part) {
    auto shown = w.out.Parts.find(std::string(part));
    if (!mayDetach(*w.p, part) || shown == w.out.Parts.end()) return;

    // Scale, origin and the part's rectangle are taken before the source is drawn without the
    // part, which changes what they describe.
    const double s = scaleFor(a, w);
    const double pad = w.p->Resolve(a.cfg.Style).Style->Pad;
    const plat::Point origin = topLeft(w);
    const Rect pr = shown->second;

    std::shared_ptr<PieceCfg> np = splitOff(a, *w.p, part);
    if (!np) return;
    // Pixels back to logical units, plus padding on both sides: 150 pixels at scale 1.5 with a pad
    // of 10 give 120.
    np->W = std::max(kMinW, 2 * pad + pr.W / s);
    np->H = std::max(kMinH, 2 * pad + pr.H / s);
    // The part stays where it was on the screen.
    np->X = origin.x + int32_t(std::trunc(pr.X - pad * s));
    np->Y = origin.y + int32_t(std::trunc(pr.Y - pad * s));

    // Only now does the source lose the part; had the split failed above, it would still have it.
    w.p->Toggle(part);
    render(a, w, nullptr);

    const int64_t srcId = w.p->ID;
    widget* nw = createWidget(a, np, {np->X, np->Y});
    if (!nw) return;  // the piece gets its window on the next synchronisation
    applyBehavior(a);
    const plat::Point cur = plat::cursorPos();
    const plat::Point at = topLeft(*nw);
    a.drag = {};
    a.drag.mode = dragState::Detach;
    a.drag.src = srcId;
    a.drag.tgt = np->ID;
    // Where the cursor sits inside the new window; dragMove subtracts it so the window does not
    // jump.
    a.drag.offX = cur.x - at.x;
    a.drag.offY = cur.y - at.y;
    select_(a, np->ID);
    // The pressed widget keeps the mouse until the button comes up.
    if (widget* src = widgetById(a, srcId); src && plat::captureWindow() != src->hwnd) plat::setCapture(src->hwnd);
}

void detachInPlace(app& a, PieceCfg& p, std::string_view part) {
    widget* w = widgetById(a, p.ID);
    if (!w || !mayDetach(p, part)) return;
    const plat::IRect r = plat::windowRect(w->hwnd);
    std::shared_ptr<PieceCfg> np = splitOff(a, p, part);
    if (!np) return;
    np->W = np->H = 0;
    // Beside the source with a gap of 10 pixels at scale 1.
    np->X = r.right + int32_t(std::floor(10 * a.cfg.Scale));
    np->Y = r.top;
    p.Toggle(part);
    p.W = p.H = 0;
    select_(a, np->ID);
}

void tryRejoin(app& a, widget& w) {
    const plat::IRect r = plat::windowRect(w.hwnd);
    // The centre decides, so merely overlapping another widget does not merge the two.
    const plat::Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    for (auto& [id, other] : a.widgets) {
        if (&other == &w || other.p->Source != w.p->Source) continue;
        if (!plat::windowRect(other.hwnd).contains(centre)) continue;
        PieceCfg& into = *other.p;
        for (const std::string& part : w.p->Parts)
            if (!into.Has(part)) into.Toggle(part);
        // The merged piece gives up its own size, since its parts may have changed.
        into.W = into.H = 0;
        const int64_t dropped = w.p->ID;
        auto& list = *a.cfg.Pieces;
        // The piece must leave the list before syncWidgets, which destroys widgets according to
        // that list.
        std::erase_if(list, [&](const std::shared_ptr<PieceCfg>& p) { return p->ID == dropped; });
        // A copy, because `id` refers into the map that syncWidgets changes.
        const int64_t matchId = id;
        select_(a, matchId);
        syncWidgets(a);  // destroys the dropped widget: `w` is gone
        if (widget* m = widgetById(a, matchId)) render(a, *m, nullptr);
        // The loop must end here: the map it walks has been changed and `w` may not be used.
        return;
    }
}

void finishMove(app& a, widget& w) {
    const plat::Point at = topLeft(w);
    w.p->X = at.x;
    w.p->Y = at.y;
    w.p->Placed = true;
    if (a.edit) tryRejoin(a, w);  // may destroy `w`
    // Saved after the rejoin, so the merged parts and the dropped piece are stored together.
    save(a);
    sendToBottom(a);
}

void dragMove(app& a) {
    dragState& d = a.drag;
    if (d.mode == dragState::None) return;
    widget* src = widgetById(a, d.src);
    if (!src) return;
    const plat::Point cur = plat::cursorPos();
    switch (d.mode) {
        case dragState::Move: {
            // Measured from the press, not from the last event, so snapping on one move does not
            // shift the next.
            const int32_t dx = cur.x - d.start.x, dy = cur.y - d.start.y;
            if (!d.moved) {
                const int32_t threshold = int32_t(std::floor(4 * dpiFor(src->hwnd) / 96));
                // Until the cursor has gone 4 pixels at 96 DPI, or 6 at 144, the press does not
                // count as a move. Squares in 64 bits avoid overflow.
                if (int64_t(dx) * dx + int64_t(dy) * dy < int64_t(threshold) * threshold) return;
                d.moved = true;
            }
            const plat::IRect now = plat::windowRect(src->hwnd);
            plat::IRect r{d.origin.x + dx, d.origin.y + dy, d.origin.x + dx + now.width(), d.origin.y + dy + now.height()};
            snap(a, *src, r);
            plat::moveWindow(src->hwnd, {r.left, r.top});
            break;
        }
        case dragState::Resize: {
            const double s = scaleFor(a, *src);
            // Grows from the size at the press: 60 pixels at scale 1.5 add 40 logical units.
            src->p->W = std::max(kMinW, (cur.x - d.start.x) / s + d.startW);
            src->p->H = std::max(kMinH, (cur.y - d.start.y) / s + d.startH);
            render(a, *src, nullptr);
            break;
        }
        case dragState::Detach:
            if (widget* tgt = widgetById(a, d.tgt)) plat::moveWindow(tgt->hwnd, {cur.x - d.offX, cur.y - d.offY});
            break;
    }
}

void dragEnd(app& a) {
    // Copied and cleared first, so that nothing called below finds a drag still in progress.
    const dragState d = a.drag;
    a.drag = {};
    widget* src = widgetById(a, d.src);
    switch (d.mode) {
        case dragState::Move:
            // A press that never passed the threshold leaves place and file alone.
            if (d.moved && src) finishMove(a, *src);
            break;
        case dragState::Resize:
            save(a);
            break;
        case dragState::Detach: {
            widget* tgt = widgetById(a, d.tgt);
            if (tgt) {
                const plat::Point at = topLeft(*tgt);
                // The new piece's place is stored only here; during the drag just its window
                // moved.
                tgt->p->X = at.x;
                tgt->p->Y = at.y;
            }
            if (src) render(a, *src, nullptr);
            if (tgt) render(a, *tgt, nullptr);
            save(a);
            if (settingsOpen(a)) renderSettings(a);
            break;
        }
        default:
            break;
    }
}
