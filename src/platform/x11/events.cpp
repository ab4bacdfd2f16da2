// X events into plat::Event, in the order and with the meaning the Windows
// window procedure gives them.
//
// Pointer motion over a window first asks HitTest (screen point); when the
// answer is client area (or none) SetCursor follows, and the arrow is set
// when the handler sets nothing; then MouseMove. A left press asks HitTest
// too: a caption answer gives NonClientDown and, unless the handler takes
// it, a move of the window that follows the pointer (Moving before each
// step with the rect the handler may change, MoveEnded at the release);
// otherwise MouseDown. A second press on the same window within 500 ms and
// 4 pixels is a DoubleClick instead. Buttons 4 and 5 are the wheel.
//
// Also here: the window's place and mapping from the server's notices,
// Expose (the last image is put again), WM_DELETE_WINDOW (SessionEnding,
// as closing the program's window would end it) and the tray manager's
// arrival (the TaskbarCreated message).
#include "platform/x11/x11.h"

#include <X11/keysym.h>

#include <cstdlib>


namespace plat::x11 {

namespace {

// The last left press, for double-click detection.
struct Press {
    Window w = 0;
    Time time = 0;
    int x = 0, y = 0;
};
Press g_lastPress;

// A window moved by its caption: where the pointer and the window started.
struct CaptionMove {
    Window w = 0;
    int pointerX = 0, pointerY = 0;
    IRect start;
};
CaptionMove g_move;

constexpr Time kDoubleClickMs = 500;
constexpr int kDoubleClickPx = 4;

Event windowEvent(EventType type, Window w) {
    Event e;
    e.type = type;
    e.window = w;
    return e;
}

// Virtual-key codes of the keys the program reads, by X key symbol.
struct KeyMap {
    KeySym sym;
    int32_t vk;
};
constexpr KeyMap kKeys[] = {
    {XK_Escape, 0x1B}, {XK_Return, 0x0D}, {XK_KP_Enter, 0x0D}, {XK_Tab, 0x09},    {XK_BackSpace, 0x08},
    {XK_Delete, 0x2E}, {XK_space, 0x20},  {XK_Left, 0x25},     {XK_Up, 0x26},     {XK_Right, 0x27},
    {XK_Down, 0x28},   {XK_Home, 0x24},   {XK_End, 0x23},      {XK_Prior, 0x21},  {XK_Next, 0x22},
    {XK_Shift_L, 0x10}, {XK_Shift_R, 0x10}, {XK_Control_L, 0x11}, {XK_Control_R, 0x11},
};

int32_t virtualKey(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return int32_t('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return int32_t('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9) return int32_t('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F12) return int32_t(0x70 + (sym - XK_F1));
    for (const KeyMap& k : kKeys)
        if (k.sym == sym) return k.vk;
    return 0;
}

// HitTest then, for the client area, SetCursor; the arrow when the handler
// sets no cursor. Returns the hit-test answer.
intptr_t hitAndCursor(Window w, const XMotionEvent& m) {
    Event hit = windowEvent(EventType::HitTest, w);
    hit.x = m.x_root;
    hit.y = m.y_root;
    hit.mods = modsOf(m.state);
    const intptr_t code = deliver(hit).value_or(kHitClient);
    Reply r;
    if (code == kHitClient) {
        Event cur = windowEvent(EventType::SetCursor, w);
        cur.x = m.x;
        cur.y = m.y;
        cur.mods = modsOf(m.state);
        r = deliver(cur);
    }
    if (!r && windowExists(w)) setCursor(Cursor::Arrow);
    return code;
}

void stepMove(const XMotionEvent& m) {
    WinState* ws = find(g_move.w);
    if (!ws) return;
    const int dx = m.x_root - g_move.pointerX, dy = m.y_root - g_move.pointerY;
    Event e = windowEvent(EventType::Moving, g_move.w);
    e.mods = modsOf(m.state);
    e.rect = {g_move.start.left + dx, g_move.start.top + dy, g_move.start.right + dx, g_move.start.bottom + dy};
    deliver(e);  // the handler may change the rect (snapping)
    moveWindow(g_move.w, {e.rect.left, e.rect.top});
}

void endMove() {
    const Window w = g_move.w;
    g_move = {};
    if (State* s = state()) XUngrabPointer(s->dpy, CurrentTime);
    if (!find(w)) return;
    Event e = windowEvent(EventType::MoveEnded, w);
    deliver(e);
}

void startMove(State& s, Window w, const XButtonEvent& b) {
    WinState* ws = find(w);
    if (!ws) return;
    g_move = {w, b.x_root, b.y_root, ws->rect};
    XGrabPointer(s.dpy, ::Window(w), False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
                 None, None, CurrentTime);
}

void onButtonPress(State& s, Window w, const XButtonEvent& b) {
    if (b.button == Button4 || b.button == Button5) {
        Event e = windowEvent(EventType::Wheel, w);
        e.x = b.x_root;  // the wheel reports screen coordinates
        e.y = b.y_root;
        e.mods = modsOf(b.state);
        e.wheel = b.button == Button4 ? 120 : -120;
        deliver(e);
        return;
    }
    if (b.button != Button1) return;
    Event hit = windowEvent(EventType::HitTest, w);
    hit.x = b.x_root;
    hit.y = b.y_root;
    hit.mods = modsOf(b.state);
    const bool caption = deliver(hit).value_or(kHitClient) == kHitCaption;
    if (!find(w)) return;

    const bool isDouble = g_lastPress.w == w && b.time - g_lastPress.time <= kDoubleClickMs &&
                          std::abs(b.x_root - g_lastPress.x) <= kDoubleClickPx &&
                          std::abs(b.y_root - g_lastPress.y) <= kDoubleClickPx;
    // A third press starts a new pair.
    g_lastPress = isDouble ? Press{} : Press{w, b.time, b.x_root, b.y_root};

    Event e = windowEvent(isDouble ? EventType::DoubleClick : caption ? EventType::NonClientDown : EventType::MouseDown,
                          w);
    e.x = b.x;
    e.y = b.y;
    e.mods = modsOf(b.state);
    e.nonClient = caption;
    const Reply r = deliver(e);
    if (caption && !isDouble && !r && find(w)) startMove(s, w, b);
}

void onButtonRelease(Window w, const XButtonEvent& b) {
    if (g_move.w) {
        if (b.button == Button1) endMove();
        return;
    }
    if (b.button != Button1 && b.button != Button3) return;
    Event e = windowEvent(b.button == Button1 ? EventType::MouseUp : EventType::RightUp, w);
    e.x = b.x;
    e.y = b.y;
    e.mods = modsOf(b.state);
    deliver(e);
}

void onMotion(Window w, const XMotionEvent& m) {
    if (m.same_screen) pointerOver(w, true);
    if (g_move.w) {
        stepMove(m);
        return;
    }
    // Windows asks for the cursor only while no window holds the capture
    // and the pointer is over the client area.
    if (!captured() && hitAndCursor(w, m) != kHitClient) return;
    if (!find(w)) return;
    Event e = windowEvent(EventType::MouseMove, w);
    e.x = m.x;
    e.y = m.y;
    e.mods = modsOf(m.state);
    deliver(e);
}

void onLeave(Window w, const XCrossingEvent& c) {
    // A move into a child window is still over this one.
    if (c.detail != NotifyInferior) pointerOver(w, false);
    // The server ended a grab we did not end ourselves (the window was
    // hidden, another client grabbed): the capture is lost.
    if (c.mode == NotifyUngrab && captured() == w) captureBroken(w);
    WinState* ws = find(w);
    if (!ws || c.mode != NotifyNormal || c.detail == NotifyInferior || !ws->trackLeave) return;
    ws->trackLeave = false;
    Event e = windowEvent(EventType::MouseLeave, w);
    deliver(e);
}

void onConfigure(WinState& ws, const XConfigureEvent& c) {
    // A real event of a framed window gives the place in the frame; only the
    // window manager's synthetic one gives root coordinates.
    const bool rootPlace = c.send_event || !ws.reparented;
    const int32_t left = rootPlace ? c.x : ws.rect.left, top = rootPlace ? c.y : ws.rect.top;
    ws.rect = {left, top, left + c.width, top + c.height};
}

void onClientMessage(State& s, Window w, const XClientMessageEvent& c) {
    if (c.message_type == s.atom.manager && Atom(c.data.l[1]) == s.atom.traySelection) {
        // A new tray: the program's icon must be added to it again.
        Event e = windowEvent(EventType::Registered, 0);
        e.message = uint32_t(s.atom.taskbarCreated);
        deliver(e);
        return;
    }
    if (c.message_type == s.atom.wmProtocols && Atom(c.data.l[0]) == s.atom.wmDeleteWindow && find(w)) {
        Event e = windowEvent(EventType::SessionEnding, w);
        const Reply r = deliver(e);
        if (!r || *r != 0) quit(0);
    }
}

}  // namespace

uint32_t modsOf(unsigned st) {
    uint32_t m = 0;
    if (st & ShiftMask) m |= kModShift;
    if (st & ControlMask) m |= kModCtrl;
    if (st & Mod1Mask) m |= kModAlt;
    return m;
}

void forgetWindow(Window w) {
    if (g_move.w == w) g_move = {};
    if (g_lastPress.w == w) g_lastPress = {};
    if (captured() == w) releaseCapture();
    forgetTimers(w);
    detachSurface(w);
}

void dispatch(XEvent& ev) {
    State* s = state();
    if (!s) return;
    noteFullScreenEvent(*s, ev);
    if (trayEvent(ev)) return;
    const Window w = Window(ev.xany.window);
    if (ev.type == ClientMessage) {
        onClientMessage(*s, w, ev.xclient);
        return;
    }
    WinState* ws = find(w);
    if (!ws || ws->menu) return;
    switch (ev.type) {
    case MotionNotify: {
        // Only the newest of a run of motions matters; a run ends at any
        // other event, so nothing is reordered.
        XEvent next;
        while (XEventsQueued(s->dpy, QueuedAlready) > 0 && XPeekEvent(s->dpy, &next) &&
               next.type == MotionNotify && next.xany.window == ev.xany.window)
            XNextEvent(s->dpy, &ev);
        onMotion(w, ev.xmotion);
        break;
    }
    case ButtonPress: onButtonPress(*s, w, ev.xbutton); break;
    case ButtonRelease: onButtonRelease(w, ev.xbutton); break;
    case EnterNotify: pointerOver(w, true); break;
    case LeaveNotify: onLeave(w, ev.xcrossing); break;
    case KeyPress: {
        Event e = windowEvent(EventType::KeyDown, w);
        e.key = virtualKey(XLookupKeysym(&ev.xkey, 0));
        e.mods = modsOf(ev.xkey.state);
        if (e.key) deliver(e);
        break;
    }
    case Expose:
        if (ev.xexpose.count == 0) redraw(w);
        break;
    case ConfigureNotify: onConfigure(*ws, ev.xconfigure); break;
    case ReparentNotify: ws->reparented = ev.xreparent.parent != s->root; break;
    case MapNotify:
        ws->mapped = true;
        if (ws->keepAtBottom || ws->below) XLowerWindow(s->dpy, ev.xany.window);
        if (ws->focusOnMap) {
            ws->focusOnMap = false;
            XSetInputFocus(s->dpy, ev.xany.window, RevertToParent, CurrentTime);
        }
        break;
    case UnmapNotify:
        ws->mapped = false;
        // The server ends a grab whose window stops being viewable.
        if (captured() == w) captureBroken(w);
        break;
    default: break;
    }
}

}  // namespace plat::x11
