// Pop-up menus: each level an override-redirect window of the layered
// visual, drawn with our canvas (menu_draw.cpp), kept on the monitor of
// the point it opens at. The menu grabs the pointer and the keyboard and
// runs its own stretch of the event loop until an item is chosen or the
// menu is dismissed: a press outside every level, Escape on the first
// level, a signal or the display going away.
//
// While it runs, the program's handler is not called: X events of the
// program's other windows wait and go to the loop after the menu closes
// (their Expose is served at once, so they keep their pictures); posted
// events and timers wait in their own queues. Hovering an item with a
// sub-menu opens it beside the item; an item is chosen on the release of
// the left or right button over it, or with Return. Up and Down move the
// highlight, Right opens a sub-menu, Left and Escape close one.
#include "platform/x11/menu_draw.h"
#include "platform/x11/x11.h"

#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>


namespace plat {

namespace {

struct Level {
    const std::vector<MenuItem>* items = nullptr;
    x11::MenuLayout layout;
    Window w = 0;
    Surface surface;
    IRect rect;  // root coordinates
    int hot = -1;
    int open = -1;  // the item whose sub-menu is the next level
};

struct MenuRun {
    double scale = 1;
    std::vector<Level> levels;
    bool done = false;
    uint32_t chosen = 0;
};

void paint(Level& l) {
    std::shared_ptr<Image> img = x11::drawMenu(*l.items, l.layout, l.hot);
    present(l.w, l.surface, img->Pix.data(), img->W, img->H, 255, nullptr);
}

void closeLevel(Level& l) {
    freeSurface(l.surface);
    destroyWindow(l.w);
}

// Closes every level past `keep`.
void closeAfter(MenuRun& run, size_t keep) {
    while (run.levels.size() > keep + 1) {
        closeLevel(run.levels.back());
        run.levels.pop_back();
    }
    if (keep < run.levels.size()) run.levels[keep].open = -1;
}

// Opens a level with its top-left corner at `at`, or with its top-right
// corner at `flipX` when it would pass the monitor's right edge.
void openLevel(MenuRun& run, const std::vector<MenuItem>& items, Point at, int32_t flipX) {
    Level l;
    l.items = &items;
    l.layout = x11::layoutMenu(items, run.scale);
    const int32_t w = l.layout.width, h = l.layout.height;
    const IRect m = monitorFromRect({at.x, at.y, at.x + 1, at.y + 1}, true).value_or(Monitor{}).area;
    int32_t x = at.x, y = at.y;
    if (m.width() > 0) {
        if (x + w > m.right) x = flipX - w;
        if (y + h > m.bottom) y = run.levels.empty() ? at.y - h : m.bottom - h;
        x = std::clamp(x, m.left, std::max(m.left, m.right - w));
        y = std::clamp(y, m.top, std::max(m.top, m.bottom - h));
    }
    WindowSpec spec;
    spec.title = "Pelmar menu";
    spec.pos = {x, y};
    spec.width = w;
    spec.height = h;
    l.w = x11::createXWindow(spec, true, true);
    if (!l.w) return;
    l.rect = {x, y, x + w, y + h};
    run.levels.push_back(std::move(l));
    Level& added = run.levels.back();
    paint(added);
    if (x11::State* s = x11::state()) XMapRaised(s->dpy, ::Window(added.w));
}

void openSub(MenuRun& run, size_t level, int item) {
    Level& l = run.levels[level];
    const MenuItem& it = (*l.items)[size_t(item)];
    if (l.open == item || it.sub.empty() || !x11::selectable(it)) return;
    closeAfter(run, level);
    l.open = item;
    const IRect row = l.layout.rows[size_t(item)];
    const int32_t pad = int32_t(4 * run.scale);
    openLevel(run, it.sub, {l.rect.right - 2, l.rect.top + row.top - pad}, l.rect.left + 2);
}

void setHot(MenuRun& run, size_t level, int item) {
    Level& l = run.levels[level];
    if (l.hot == item) return;
    l.hot = item;
    paint(l);
}

// The deepest level under the root point; -1 for none.
int levelAt(const MenuRun& run, Point p) {
    for (size_t i = run.levels.size(); i-- > 0;)
        if (run.levels[i].rect.contains(p)) return int(i);
    return -1;
}

void onMotion(MenuRun& run, Point p) {
    const int li = levelAt(run, p);
    if (li < 0) {
        setHot(run, run.levels.size() - 1, -1);
        return;
    }
    Level& l = run.levels[size_t(li)];
    const int item = x11::itemAt(l.layout, {p.x - l.rect.left, p.y - l.rect.top});
    const bool usable = item >= 0 && x11::selectable((*l.items)[size_t(item)]);
    setHot(run, size_t(li), usable ? item : -1);
    if (!usable) return;
    if (!(*l.items)[size_t(item)].sub.empty())
        openSub(run, size_t(li), item);
    else
        closeAfter(run, size_t(li));
}

void choose(MenuRun& run, size_t level, int item) {
    const MenuItem& it = (*run.levels[level].items)[size_t(item)];
    if (!x11::selectable(it)) return;
    if (!it.sub.empty()) {
        openSub(run, level, item);
        return;
    }
    run.chosen = it.id;
    run.done = true;
}

void onRelease(MenuRun& run, Point p) {
    const int li = levelAt(run, p);
    if (li < 0) return;
    const Level& l = run.levels[size_t(li)];
    const int item = x11::itemAt(l.layout, {p.x - l.rect.left, p.y - l.rect.top});
    if (item >= 0) choose(run, size_t(li), item);
}

// The next selectable item from `from` in direction `step`, wrapping; -1
// when there is none.
int nextItem(const Level& l, int from, int step) {
    const int n = int(l.items->size());
    const int start = from >= 0 ? from : step > 0 ? -1 : n;
    for (int k = 1; k <= n; ++k) {
        const int i = ((start + step * k) % n + n) % n;
        if (x11::selectable((*l.items)[size_t(i)])) return i;
    }
    return -1;
}

void onKey(MenuRun& run, KeySym sym) {
    const size_t deepest = run.levels.size() - 1;
    Level& l = run.levels[deepest];
    switch (sym) {
    case XK_Escape:
    case XK_Left:
        if (deepest == 0) {
            if (sym == XK_Escape) run.done = true;
            return;
        }
        closeAfter(run, deepest - 1);
        return;
    case XK_Up:
    case XK_Down: setHot(run, deepest, nextItem(l, l.hot, sym == XK_Down ? 1 : -1)); return;
    case XK_Right:
        if (l.hot >= 0) openSub(run, deepest, l.hot);
        return;
    case XK_Return:
    case XK_KP_Enter:
        if (l.hot >= 0) choose(run, deepest, l.hot);
        return;
    default: return;
    }
}

bool isMenuWindow(const MenuRun& run, ::Window xw) {
    return std::any_of(run.levels.begin(), run.levels.end(), [&](const Level& l) { return ::Window(l.w) == xw; });
}

void handle(MenuRun& run, XEvent& ev) {
    switch (ev.type) {
    case MotionNotify:
    case ButtonPress:
    case ButtonRelease:
    case KeyPress:
        break;
    case Expose:
        if (ev.xexpose.count == 0) x11::redraw(Window(ev.xany.window));
        return;
    default:
        if (!isMenuWindow(run, ev.xany.window)) x11::deferEvent(ev);
        return;
    }
    // Pointer and key events: those of other windows of ours arrive only
    // when the grab failed; a press there dismisses the menu like one
    // outside it.
    if (!isMenuWindow(run, ev.xany.window)) {
        if (ev.type == ButtonPress) run.done = true;
        return;
    }
    if (ev.type == KeyPress) {
        onKey(run, XLookupKeysym(&ev.xkey, 0));
        return;
    }
    const Point p = ev.type == MotionNotify ? Point{ev.xmotion.x_root, ev.xmotion.y_root}
                                            : Point{ev.xbutton.x_root, ev.xbutton.y_root};
    if (ev.type == MotionNotify) onMotion(run, p);
    if (ev.type == ButtonPress && levelAt(run, p) < 0) run.done = true;
    if (ev.type == ButtonRelease && (ev.xbutton.button == Button1 || ev.xbutton.button == Button3)) onRelease(run, p);
}

// Grabs may fail for a moment while another client (or the press that
// opened the menu) still holds the pointer.
void grab(x11::State& s, ::Window xw) {
    for (int i = 0; i < 50; ++i) {
        const int p = XGrabPointer(s.dpy, xw, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        if (p == GrabSuccess) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Every key goes to the menu: with the owner's events reported as usual,
    // a key would go to whichever of our windows is under the pointer.
    for (int i = 0; i < 50; ++i) {
        if (XGrabKeyboard(s.dpy, xw, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

uint32_t showMenu(Window, const std::vector<MenuItem>& items, Point at) {
    x11::State* s = x11::state();
    if (!s || items.empty()) return 0;
    // The program's own capture would keep the pointer from the menu.
    releaseCapture();
    MenuRun run;
    run.scale = systemDpi() / 96;
    openLevel(run, items, at, at.x);
    if (run.levels.empty()) return 0;
    grab(*s, ::Window(run.levels[0].w));
    while (!run.done) {
        s = x11::state();
        if (!s || x11::stopRequested()) break;
        XFlush(s->dpy);
        if (XPending(s->dpy) == 0) {
            // A signal is seen within the timeout; posted events wait.
            pollfd fd{ConnectionNumber(s->dpy), POLLIN, 0};
            poll(&fd, 1, 200);
            continue;
        }
        XEvent ev;
        XNextEvent(s->dpy, &ev);
        handle(run, ev);
    }
    if ((s = x11::state())) {
        XUngrabPointer(s->dpy, CurrentTime);
        XUngrabKeyboard(s->dpy, CurrentTime);
    }
    closeAfter(run, 0);
    if (!run.levels.empty()) closeLevel(run.levels[0]);
    if (s) XFlush(s->dpy);
    return run.chosen;
}

}  // namespace plat
