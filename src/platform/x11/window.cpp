// Windows: managed top-level windows without decorations, their styles as
// window-manager hints, z-order through _NET_WM_STATE, and their place.
//
// Styles map onto hints: kExToolWindow to SKIP_TASKBAR and SKIP_PAGER,
// kExTopmost to ABOVE, kExNoActivate to WM_HINTS input False, and
// kExTransparent to an empty input shape (clicks fall through to what lies
// below). Without a window manager the hints are inert and XRaiseWindow /
// XLowerWindow do the stacking. The place is kept here as well as on the
// server, so windowRect answers without a round trip.
//
// Not here: events and the loop (loop.cpp, events.cpp), surfaces
// (surface.cpp), the pointer (input.cpp).
#include "platform/x11/x11.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

namespace plat {

namespace x11 {

namespace {

// _MOTIF_WM_HINTS: flags (decorations given), functions, decorations (none),
// input mode, status.
void noDecorations(State& s, ::Window xw) {
    long hints[5] = {2, 0, 0, 0, 0};
    XChangeProperty(s.dpy, xw, s.atom.motifWmHints, s.atom.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
}

void setTitle(State& s, ::Window xw, const std::string& title) {
    XStoreName(s.dpy, xw, title.c_str());
    XChangeProperty(s.dpy, xw, s.atom.netWmName, s.atom.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
}

void setInputHint(State& s, ::Window xw, uint32_t ex) {
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = (ex & kExNoActivate) ? False : True;
    hints.initial_state = NormalState;
    XSetWMHints(s.dpy, xw, &hints);
}

void setInputShape(State& s, ::Window xw, bool empty) {
    if (empty)
        XShapeCombineRectangles(s.dpy, xw, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    else
        XShapeCombineMask(s.dpy, xw, ShapeInput, 0, 0, None, ShapeSet);
}

// Writes the whole _NET_WM_STATE property from the record (before mapping).
void writeNetState(Window w) {
    State* s = state();
    WinState* ws = find(w);
    if (!s || !ws) return;
    Atom list[4];
    int n = 0;
    if (ws->ex & kExToolWindow) {
        list[n++] = s->atom.netWmStateSkipTaskbar;
        list[n++] = s->atom.netWmStateSkipPager;
    }
    if (ws->above) list[n++] = s->atom.netWmStateAbove;
    if (ws->below) list[n++] = s->atom.netWmStateBelow;
    XChangeProperty(s->dpy, ::Window(w), s->atom.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list), n);
}

// Sets (add) or clears one _NET_WM_STATE atom on the window: a message to
// the window manager once mapped, the property itself before.
void setNetState(Window w, Atom a, bool on) {
    State* s = state();
    WinState* ws = find(w);
    if (!s || !ws) return;
    if (!ws->mapped) {
        writeNetState(w);
        return;
    }
    // A mapped window's state belongs to the window manager: ask it.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = ::Window(w);
    ev.xclient.message_type = s->atom.netWmState;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    ev.xclient.data.l[1] = long(a);
    ev.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(s->dpy, s->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

void manage(State& s, WinState& ws, ::Window xw, const WindowSpec& spec);

}  // namespace

Window createXWindow(const WindowSpec& spec, bool layered, bool overrideRedirect) {
    State* s = state();
    if (!s) return 0;
    const int32_t width = spec.width > 0 ? spec.width : 1;
    const int32_t height = spec.height > 0 ? spec.height : 1;
    XSetWindowAttributes a{};
    unsigned long mask = CWEventMask | CWOverrideRedirect;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                   LeaveWindowMask | KeyPressMask | StructureNotifyMask;
    a.override_redirect = overrideRedirect ? True : False;
    Visual* visual = CopyFromParent;
    int depth = CopyFromParent;
    if (layered) {
        // A window of another depth than its parent needs its own colormap
        // and border pixel, or the server refuses it (BadMatch).
        visual = s->visual;
        depth = s->depth;
        a.colormap = s->colormap;
        a.border_pixel = 0;
        a.background_pixmap = None;
        mask |= CWColormap | CWBorderPixel | CWBackPixmap;
    }
    ::Window xw = XCreateWindow(s->dpy, s->root, spec.pos.x, spec.pos.y, unsigned(width), unsigned(height), 0,
                                depth, InputOutput, visual, mask, &a);
    if (!xw) return 0;
    WinState& ws = s->windows[xw];
    ws.title = spec.title;
    ws.ex = spec.exStyle;
    ws.rect = {spec.pos.x, spec.pos.y, spec.pos.x + width, spec.pos.y + height};
    ws.menu = overrideRedirect;
    if (layered && !s->gc) s->gc = XCreateGC(s->dpy, xw, 0, nullptr);

    setTitle(*s, xw, spec.title);
    XClassHint cls{const_cast<char*>("pelmar"), const_cast<char*>("Pelmar")};
    XSetClassHint(s->dpy, xw, &cls);
    if (!overrideRedirect) manage(*s, ws, xw, spec);
    XFlush(s->dpy);
    return Window(xw);
}

namespace {

// What a managed top-level window tells the window manager.
void manage(State& s, WinState& ws, ::Window xw, const WindowSpec& spec) {

    XSetWMProtocols(s.dpy, xw, &s.atom.wmDeleteWindow, 1);
    noDecorations(s, xw);
    Atom type = s.atom.netWmWindowTypeNormal;
    XChangeProperty(s.dpy, xw, s.atom.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    setInputHint(s, xw, spec.exStyle);
    // The position is the program's choice, not the window manager's.
    XSizeHints size{};
    size.flags = USPosition | PPosition;
    size.x = spec.pos.x;
    size.y = spec.pos.y;
    XSetWMNormalHints(s.dpy, xw, &size);
    if (spec.owner) XSetTransientForHint(s.dpy, xw, ::Window(spec.owner));
    ws.owner = spec.owner;
    ws.above = (spec.exStyle & kExTopmost) != 0;
    writeNetState(Window(xw));
    if (spec.exStyle & kExTransparent) setInputShape(s, xw, true);
}

}  // namespace

}  // namespace x11

using x11::find;
using x11::state;

Window createWindow(const WindowSpec& spec) {
    return x11::createXWindow(spec, (spec.exStyle & kExLayered) != 0, false);
}

void destroyWindow(Window w) {
    x11::State* s = state();
    if (!s || !find(w)) return;
    x11::forgetWindow(w);
    XDestroyWindow(s->dpy, ::Window(w));
    s->windows.erase(::Window(w));
    XFlush(s->dpy);
}

void showWindow(Window w) {
    x11::State* s = state();
    x11::WinState* ws = find(w);
    if (!s || !ws) return;
    // A user time of 0 asks the window manager not to give it the focus.
    long zero = 0;
    XChangeProperty(s->dpy, ::Window(w), s->atom.netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&zero), 1);
    XMapWindow(s->dpy, ::Window(w));
    if (ws->below || ws->keepAtBottom) XLowerWindow(s->dpy, ::Window(w));
    XFlush(s->dpy);
}

void activateWindow(Window w) {
    x11::State* s = state();
    x11::WinState* ws = find(w);
    if (!s || !ws) return;
    XDeleteProperty(s->dpy, ::Window(w), s->atom.netWmUserTime);
    XMapRaised(s->dpy, ::Window(w));
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = ::Window(w);
    ev.xclient.message_type = s->atom.netActiveWindow;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // from a normal application
    XSendEvent(s->dpy, s->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    // Without a window manager the focus is ours to set, once the window
    // can take it (it must be viewable).
    if (ws->mapped)
        XSetInputFocus(s->dpy, ::Window(w), RevertToParent, CurrentTime);
    else
        ws->focusOnMap = true;
    XFlush(s->dpy);
}

bool windowExists(Window w) { return state() && find(w); }

uint32_t exStyle(Window w) {
    x11::WinState* ws = state() ? find(w) : nullptr;
    return ws ? ws->ex : 0;
}

void setExStyle(Window w, uint32_t ex) {
    x11::State* s = state();
    x11::WinState* ws = find(w);
    if (!s || !ws) return;
    const uint32_t changed = ws->ex ^ ex;
    ws->ex = ex;
    const ::Window xw = ::Window(w);
    if (changed & kExTransparent) x11::setInputShape(*s, xw, (ex & kExTransparent) != 0);
    if (changed & kExNoActivate) x11::setInputHint(*s, xw, ex);
    if (changed & kExTopmost) {
        ws->above = (ex & kExTopmost) != 0;
        x11::setNetState(w, s->atom.netWmStateAbove, ws->above);
    }
    if (changed & kExToolWindow) {
        x11::setNetState(w, s->atom.netWmStateSkipTaskbar, (ex & kExToolWindow) != 0);
        x11::setNetState(w, s->atom.netWmStateSkipPager, (ex & kExToolWindow) != 0);
    }
    XFlush(s->dpy);
}

Window owner(Window w) {
    x11::WinState* ws = state() ? find(w) : nullptr;
    return ws ? ws->owner : 0;
}

void setOwner(Window w, Window o) {
    x11::State* s = state();
    x11::WinState* ws = find(w);
    if (!s || !ws) return;
    ws->owner = o;
    if (o)
        XSetTransientForHint(s->dpy, ::Window(w), ::Window(o));
    else
        XDeleteProperty(s->dpy, ::Window(w), s->atom.wmTransientFor);
}

// The X desktop has no window that owns the widgets of the desktop layer;
// they are kept at the bottom by their state instead.
Window desktopWindow() { return 0; }

void setZOrder(Window w, ZOrder z) {
    x11::State* s = state();
    x11::WinState* ws = find(w);
    if (!s || !ws) return;
    const bool above = z == ZOrder::Topmost, below = z == ZOrder::Bottom;
    if (ws->above != above) {
        ws->above = above;
        x11::setNetState(w, s->atom.netWmStateAbove, above);
    }
    if (ws->below != below) {
        ws->below = below;
        x11::setNetState(w, s->atom.netWmStateBelow, below);
    }
    if (above) ws->ex |= kExTopmost;
    else ws->ex &= ~uint32_t(kExTopmost);
    if (above) XRaiseWindow(s->dpy, ::Window(w));
    if (below) XLowerWindow(s->dpy, ::Window(w));
    XFlush(s->dpy);
}

// The window manager keeps a window in the BELOW state under the others
// whoever raises them; without one, the window is lowered again whenever
// it is mapped. Turning it off leaves the state to the next setZOrder.
void setKeepAtBottom(Window w, bool on) {
    x11::WinState* ws = state() ? find(w) : nullptr;
    if (!ws) return;
    ws->keepAtBottom = on;
    if (on) setZOrder(w, ZOrder::Bottom);
}

void moveWindow(Window w, Point p) {
    x11::State* s = state();
    x11::WinState* ws = find(w);
    if (!s || !ws) return;
    if (ws->rect.left == p.x && ws->rect.top == p.y) return;
    XMoveWindow(s->dpy, ::Window(w), p.x, p.y);
    ws->rect = {p.x, p.y, p.x + ws->rect.width(), p.y + ws->rect.height()};
    XFlush(s->dpy);
}

IRect windowRect(Window w) {
    x11::WinState* ws = state() ? find(w) : nullptr;
    return ws ? ws->rect : IRect{};
}

}  // namespace plat
