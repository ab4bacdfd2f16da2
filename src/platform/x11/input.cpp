// The pointer and keys: cursor position and shapes, capture as a pointer
// grab, leave tracking and key state.
//
// The capture grabs with owner_events False, so that every pointer event
// goes to the capturing window in its own coordinates, as a captured
// window receives them on Windows. Releasing it, or capturing another
// window, sends CaptureLost to the window that had it; so does a grab that
// the server ends by itself (seen as a crossing with mode NotifyUngrab).
//
// X cursors belong to windows: setCursor defines the shape on the window
// that holds the capture, else on the one under the pointer (as the
// crossing and motion events said: no round trip per motion).
#include "platform/x11/x11.h"

#include <X11/cursorfont.h>
#include <X11/keysym.h>


namespace plat {

namespace x11 {

namespace {

Window g_capture = 0;
Window g_pointer = 0;  // the program's window under the pointer, from crossing and motion events

void sendCaptureLost(Window w) {
    if (!find(w)) return;
    Event e;
    e.type = EventType::CaptureLost;
    e.window = w;
    deliver(e);
}

}  // namespace

Window captured() { return g_capture; }

void pointerOver(Window w, bool inside) {
    if (inside)
        g_pointer = w;
    else if (g_pointer == w)
        g_pointer = 0;
}

void captureBroken(Window w) {
    if (g_capture != w) return;
    g_capture = 0;
    sendCaptureLost(w);
}

}  // namespace x11

Point cursorPos() {
    x11::State* s = x11::state();
    if (!s) return {};
    ::Window root, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    XQueryPointer(s->dpy, s->root, &root, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
}

void setCursor(Cursor c) {
    x11::State* s = x11::state();
    if (!s) return;
    // Font cursors in the order of plat::Cursor, made once.
    static constexpr unsigned shapes[] = {XC_left_ptr, XC_fleur, XC_bottom_right_corner, XC_hand2};
    static ::Cursor made[4] = {};
    const int i = int(c);
    if (i < 0 || i > 3) return;
    const Window w = x11::captured() ? x11::captured() : x11::g_pointer;
    x11::WinState* ws = x11::find(w);
    if (!ws || ws->cursor == i) return;
    if (!made[i]) made[i] = XCreateFontCursor(s->dpy, shapes[i]);
    XDefineCursor(s->dpy, ::Window(w), made[i]);
    ws->cursor = i;
    XFlush(s->dpy);
}

void setCapture(Window w) {
    x11::State* s = x11::state();
    if (!s || !x11::find(w)) return;
    const Window old = x11::g_capture;
    if (old == w) return;
    x11::g_capture = w;
    XGrabPointer(s->dpy, ::Window(w), False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    XFlush(s->dpy);
    if (old) x11::sendCaptureLost(old);
}

void releaseCapture() {
    const Window old = x11::g_capture;
    if (!old) return;
    x11::g_capture = 0;
    if (x11::State* s = x11::state()) {
        XUngrabPointer(s->dpy, CurrentTime);
        XFlush(s->dpy);
    }
    x11::sendCaptureLost(old);
}

Window captureWindow() { return x11::g_capture; }

void trackMouseLeave(Window w) {
    if (x11::WinState* ws = x11::state() ? x11::find(w) : nullptr) ws->trackLeave = true;
}

bool keyDown(int32_t virtualKey) {
    x11::State* s = x11::state();
    if (!s) return false;
    KeySym syms[2] = {NoSymbol, NoSymbol};
    switch (virtualKey) {
    case kKeyShift: syms[0] = XK_Shift_L, syms[1] = XK_Shift_R; break;
    case kKeyCtrl: syms[0] = XK_Control_L, syms[1] = XK_Control_R; break;
    case kKeyEscape: syms[0] = XK_Escape; break;
    default: return false;
    }
    char keys[32];
    XQueryKeymap(s->dpy, keys);
    for (KeySym sym : syms) {
        if (sym == NoSymbol) continue;
        const KeyCode code = XKeysymToKeycode(s->dpy, sym);
        if (code && (keys[code / 8] & (1 << (code % 8)))) return true;
    }
    return false;
}

}  // namespace plat
