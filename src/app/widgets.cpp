#include "app/widgets.h"

#include <set>

namespace {

// No focus on a click, per-pixel alpha, no taskbar button.
constexpr uint32_t kWidgetExStyle = plat::kExNoActivate | plat::kExLayered | plat::kExToolWindow;

}  // namespace

std::string widgetTitle(const PieceCfg& p) { return "Pelmar " + p.Source; }

widget* createWidget(app& a, const std::shared_ptr<PieceCfg>& p, plat::Point at) {
    plat::WindowSpec spec;
    spec.title = widgetTitle(*p);
    spec.exStyle = kWidgetExStyle;
    spec.pos = at;
    plat::Window hwnd = plat::createWindow(spec);
    if (hwnd == 0) return nullptr;
    widget& w = a.widgets[p->ID];
    w.p = p;
    w.hwnd = hwnd;
    // The first presentation gives the window its real size and place.
    render(a, w, &at);
    plat::showWindow(hwnd);
    return &w;
}

void destroyWidget(widget& w) {
    plat::destroyWindow(w.hwnd);
    w.sf.free();
    w.hwnd = 0;
}

void syncWidgets(app& a) {
    const std::map<int64_t, plat::Point> spots = defaultSpots(a, false);
    std::set<int64_t> alive;
    for (const auto& p : pieces(a.cfg)) {
        alive.insert(p->ID);
        // A second piece with the same id is left without a window.
        if (a.widgets.count(p->ID)) continue;
        auto spot = spots.find(p->ID);
        createWidget(a, p, spot != spots.end() ? spot->second : plat::Point{p->X, p->Y});
    }
    for (auto it = a.widgets.begin(); it != a.widgets.end();) {
        if (alive.count(it->first)) {
            ++it;
            continue;
        }
        destroyWidget(it->second);
        it = a.widgets.erase(it);
    }
    if (!alive.count(a.sel)) a.sel = 0;
    applyBehavior(a);
    syncAnim(a);
}

void applyBehavior(app& a) {
    const Config& cfg = a.cfg;
    const bool clickThrough = cfg.Locked && cfg.ClickThrough && !a.edit;
    const plat::Window wantOwner = cfg.Layer == 0 ? plat::desktopWindow() : 0;
    // On the desktop layer the window system keeps every widget at the
    // bottom whoever reorders it, except while the user edits the layout.
    const bool keepAtBottom = cfg.Layer == 0 && !a.edit;
    for (auto& [id, w] : a.widgets) {
        const uint32_t ex = plat::exStyle(w.hwnd);
        const uint32_t want = clickThrough ? ex | plat::kExTransparent : ex & ~uint32_t(plat::kExTransparent);
        if (want != ex) plat::setExStyle(w.hwnd, want);
        if (plat::owner(w.hwnd) != wantOwner) plat::setOwner(w.hwnd, wantOwner);
        // Before the z-order: a window still kept at the bottom could not
        // be made topmost.
        plat::setKeepAtBottom(w.hwnd, keepAtBottom);
        switch (cfg.Layer) {
            case 1:
                plat::setZOrder(w.hwnd, plat::ZOrder::NotTopmost);
                break;
            case 2:
                plat::setZOrder(w.hwnd, plat::ZOrder::Topmost);
                break;
            default:  // the desktop layer, and any value outside the three
                plat::setZOrder(w.hwnd, plat::ZOrder::NotTopmost);
                plat::setZOrder(w.hwnd, plat::ZOrder::Bottom);
        }
    }
}
