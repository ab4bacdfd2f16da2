#include <algorithm>
#include <cmath>

#include "app/settings.h"
#include "app/widgets.h"
#include "core/catalogue.h"
#include "render/map/geo_anim.h"

namespace {

// The image to show: the still render, or for a map with moving parts a
// frame of them at the animation clock. `changed`: where the still render
// differs from the image shown before.
void presentOut(app& a, widget& w, const plat::Point* pos, const plat::IRect* changed = nullptr) {
    const PieceOut& out = w.out;
    if (!out.Img) return;
    const uint8_t alpha = windowAlpha(a.cfg);
    w.shownAlpha = alpha;
    if (out.Anim && out.Anim->Moves()) {
        out.Anim->Frame(*out.Img, a.d.Anim, w.frame);
        w.sf.present(w.hwnd, w.frame, alpha, pos);
        w.shown = &w.frame;
    } else {
        w.sf.present(w.hwnd, *out.Img, alpha, pos, changed);
        w.shown = out.Img.get();
    }
}

bool sameMap(const app& a, const widget& w, const RenderOpts& o) {
    if (!w.drawnMap) return false;
    const mapInputs& m = *w.drawnMap;
    const Data& d = a.d;
    return m.settings.same(*w.p, o) && m.home == d.Home && m.dests == d.Dests && m.conns == d.Conns &&
           m.flagged == d.Flagged && m.status == d.GeoStatus;
}

void keepMapInputs(const app& a, widget& w, const RenderOpts& o) {
    mapInputs& m = w.drawnMap ? *w.drawnMap : w.drawnMap.emplace();
    const Data& d = a.d;
    m.settings.keep(*w.p, o);
    m.home = d.Home;
    m.dests = d.Dests;
    m.conns = d.Conns;
    m.flagged = d.Flagged;
    m.status = d.GeoStatus;
}

}  // namespace

RenderOpts opts(const app& a, const widget& w) {
    const Config& cfg = a.cfg;
    RenderOpts o;
    o.defaultStyle = cfg.Style;
    o.interactive = !cfg.Locked;
    o.edit = a.edit;
    o.selected = a.edit && a.sel == w.p->ID;
    o.animate = w.p->Source == "geo";
    o.hue = cfg.StyleColors ? -1 : cfg.Hue;
    o.sat = cfg.Sat;
    o.panel = cfg.PanelOpacity;
    o.scale = scaleFor(a, w);
    o.shadow = cfg.Shadow;
    return o;
}

double scaleFor(const app& a, const widget& w) { return scaleFor(*w.p, dpiFor(w.hwnd), a.cfg); }

uint8_t windowAlpha(const Config& cfg) {
    return uint8_t(std::lround(255 * std::clamp(cfg.Opacity, 0.0, 1.0)));
}

void render(app& a, widget& w, const plat::Point* pos) {
    const RenderOpts o = opts(a, w);
    if (w.p->Source == "geo") {
        // The map's picture changes only with its inputs; its moving parts
        // are the animation timer's.
        if (!pos && w.out.Img && sameMap(a, w, o)) return;
        keepMapInputs(a, w, o);
    }
    const Image* before = w.out.Img.get();
    PieceOut out = RenderPiece(*w.p, a.d, a.fonts, o, &w.memo);
    // The memo hands back the image on show when nothing in it changed; the
    // window already holds it, unless it moves or its opacity changed.
    const bool unchanged = out.Img && out.Img == w.out.Img;
    // A render composed around its changes says where it differs from the
    // one before, which is what the window shows when it was the last
    // presented.
    std::optional<plat::IRect> changed;
    if (!unchanged && out.Changed && before && w.shown == before)
        changed = plat::IRect{out.Changed->x0, out.Changed->y0, out.Changed->x1, out.Changed->y1};
    w.out = std::move(out);
    if (unchanged && !pos && w.shownAlpha == windowAlpha(a.cfg)) return;
    presentOut(a, w, pos, changed ? &*changed : nullptr);
}

void renderAll(app& a) {
    for (auto& [id, w] : a.widgets) render(a, w, nullptr);
    if (settingsOpen(a)) renderSettings(a);
}

void syncAnim(app& a) {
    if (has(a, "geo")) {
        if (!a.animOn) plat::setTimer(a.main, kAnimTimer, kAnimPeriodMs);
        a.animOn = true;
    } else if (a.animOn) {
        plat::killTimer(a.main, kAnimTimer);
        a.animOn = false;
    }
}

void animTick(app& a) {
    a.d.Anim = animClock(a, plat::now());
    for (auto& [id, w] : a.widgets) {
        // A map with nothing that moves already shows its picture.
        if (!w.out.Anim || !w.out.Anim->Moves() || !w.out.Img || w.covered) continue;
        if (a.drag.mode != dragState::None && a.drag.src == id) continue;
        presentOut(a, w, nullptr);
    }
}
