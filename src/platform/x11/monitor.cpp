// Monitors from RandR's monitor list (the whole screen when RandR is
// missing or lists none), work areas from the window manager's
// _NET_WORKAREA of the current desktop cut to each monitor (the whole
// monitor without one), the full-screen window in the foreground, and DPI
// from the Xft.dpi resource (96 when it is not set, as X's own default).
//
// DPI awareness is nothing to ask for on X: pixels are pixels.
#include "platform/x11/x11.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>


namespace plat {

namespace {

IRect intersect(const IRect& a, const IRect& b) {
    IRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    return r.left < r.right && r.top < r.bottom ? r : IRect{};
}

int64_t area(const IRect& r) { return int64_t(r.width()) * r.height(); }

int64_t gapSquared(const IRect& a, const IRect& b) {
    const int64_t dx = std::max<int64_t>({0, int64_t(b.left) - a.right, int64_t(a.left) - b.right});
    const int64_t dy = std::max<int64_t>({0, int64_t(b.top) - a.bottom, int64_t(a.top) - b.bottom});
    return dx * dx + dy * dy;
}

// A CARDINAL list property of a window; empty when unset.
std::vector<long> cardinals(x11::State& s, ::Window w, Atom prop) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(s.dpy, w, prop, 0, 1024, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
            Success &&
        data && format == 32) {
        const long* v = reinterpret_cast<const long*>(data);
        out.assign(v, v + n);
    }
    if (data) XFree(data);
    return out;
}

// The work area of the current desktop; empty when the window manager
// gives none.
IRect workArea(x11::State& s) {
    const std::vector<long> wa = cardinals(s, s.root, s.atom.netWorkarea);
    const std::vector<long> cur = cardinals(s, s.root, s.atom.netCurrentDesktop);
    size_t desk = cur.empty() ? 0 : size_t(cur[0]);
    if (wa.size() < (desk + 1) * 4) desk = 0;
    if (wa.size() < 4) return {};
    const long* r = wa.data() + desk * 4;
    return {int32_t(r[0]), int32_t(r[1]), int32_t(r[0] + r[2]), int32_t(r[1] + r[3])};
}

}  // namespace

std::vector<Monitor> monitors() {
    x11::State* s = x11::state();
    if (!s) return {};
    std::vector<Monitor> out;
    int major, minor;
    if (XRRQueryVersion(s->dpy, &major, &minor) && (major > 1 || minor >= 5)) {
        int n = 0;
        if (XRRMonitorInfo* list = XRRGetMonitors(s->dpy, s->root, True, &n)) {
            for (int i = 0; i < n; ++i) {
                const XRRMonitorInfo& m = list[i];
                out.push_back({{m.x, m.y, m.x + m.width, m.y + m.height}, {}, m.primary != 0});
            }
            XRRFreeMonitors(list);
        }
    }
    if (out.empty()) {
        const IRect whole{0, 0, DisplayWidth(s->dpy, s->screen), DisplayHeight(s->dpy, s->screen)};
        out.push_back({whole, whole, true});
    }
    // The first monitor is the primary one when none says it is.
    if (std::none_of(out.begin(), out.end(), [](const Monitor& m) { return m.primary; })) out[0].primary = true;
    const IRect work = workArea(*s);
    for (Monitor& m : out) {
        const IRect cut = intersect(m.area, work);
        m.work = area(cut) > 0 ? cut : m.area;
    }
    return out;
}

std::optional<Monitor> monitorFromRect(const IRect& r, bool nearest) {
    const std::vector<Monitor> all = monitors();
    const Monitor* best = nullptr;
    int64_t bestArea = 0;
    for (const Monitor& m : all) {
        const int64_t a = area(intersect(m.area, r));
        if (a > bestArea) best = &m, bestArea = a;
    }
    if (best) return *best;
    if (!nearest || all.empty()) return std::nullopt;
    int64_t bestGap = INT64_MAX;
    for (const Monitor& m : all) {
        const int64_t g = gapSquared(m.area, r);
        if (g < bestGap) best = &m, bestGap = g;
    }
    return *best;
}

Monitor primaryMonitor() {
    for (const Monitor& m : monitors())
        if (m.primary) return m;
    return {};
}

namespace x11 {

void noteFullScreenEvent(State& s, const XEvent& ev) {
    const ::Window w = ev.xany.window;
    // Any root property (the active window, the work area) or a new screen
    // size; the watched window's state, type, size, place or end.
    if (w == s.root ? ev.type == PropertyNotify || ev.type == ConfigureNotify : w == s.fullScreenWatched)
        s.fullScreen.reset();
}

}  // namespace x11

namespace {

// Asks the server. The active window of another program is watched from
// here on, so that the answer can be kept until it changes.
std::optional<IRect> readFullScreen(x11::State* s) {
    const std::vector<long> active = cardinals(*s, s->root, s->atom.netActiveWindow);
    const ::Window w = active.empty() ? 0 : ::Window(active[0]);
    if (w && x11::find(Window(w))) return std::nullopt;
    if (w != s->fullScreenWatched) {
        // A window that is gone answers with an error, which is ignored.
        if (s->fullScreenWatched) XSelectInput(s->dpy, s->fullScreenWatched, NoEventMask);
        if (w) XSelectInput(s->dpy, w, PropertyChangeMask | StructureNotifyMask);
        s->fullScreenWatched = w;
    }
    if (!w) return std::nullopt;
    // Only a window that says it is full-screen, and no desktop or panel.
    bool full = false;
    for (long a : cardinals(*s, w, s->atom.netWmState)) full |= Atom(a) == s->atom.netWmStateFullscreen;
    for (long a : cardinals(*s, w, s->atom.netWmWindowType))
        if (Atom(a) == s->atom.netWmWindowTypeDesktop || Atom(a) == s->atom.netWmWindowTypeDock) return std::nullopt;
    if (!full) return std::nullopt;
    XWindowAttributes wa;
    ::Window child;
    int x, y;
    if (!XGetWindowAttributes(s->dpy, w, &wa) || !XTranslateCoordinates(s->dpy, w, s->root, 0, 0, &x, &y, &child))
        return std::nullopt;
    const IRect rc{x, y, x + wa.width, y + wa.height};
    for (const Monitor& m : monitors()) {
        const IRect& a = m.area;
        if (rc.left <= a.left && rc.top <= a.top && rc.right >= a.right && rc.bottom >= a.bottom) return a;
    }
    return std::nullopt;
}

}  // namespace

// Asked on every tick: kept between ticks, the answer costs no round trip
// to the server while the loop has seen nothing change.
std::optional<IRect> fullScreenArea() {
    x11::State* s = x11::state();
    if (!s) return std::nullopt;
    if (!s->fullScreen) s->fullScreen = readFullScreen(s);
    return *s->fullScreen;
}

double windowDpi(Window w) { return x11::state() && x11::find(w) ? systemDpi() : 0; }

double systemDpi() {
    if (!x11::state()) return 0;
    const double dpi = x11::resourceDpi();
    return dpi > 0 ? dpi : 96;
}

void enableDpiAwareness() {}

}  // namespace plat
