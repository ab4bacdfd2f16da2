// What the X11 platform files share: the one display connection with its
// atoms and visuals, the record of each window of the program, and the
// hooks by which the event loop reaches the other areas (surfaces redraw
// on Expose, the menu and the tray see their own windows' events, the
// instance socket joins the poll).
//
// plat::Window is the X window id. Everything here runs on the
// user-interface thread, except where a comment says otherwise.
#pragma once

// platform.h first: Xlib defines macros (None, Bool, Status) that would
// change its declarations.
#include "platform/platform.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plat::x11 {

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmTransientFor, utf8String;
    Atom netWmName, netWmWindowType, netWmWindowTypeNormal, netWmState, netWmStateAbove, netWmStateBelow,
        netWmStateSkipTaskbar, netWmStateSkipPager, netWmStateFullscreen, netWmUserTime, netActiveWindow,
        netWorkarea, netCurrentDesktop, netSupportingWmCheck, netWmWindowTypeDesktop, netWmWindowTypeDock;
    Atom motifWmHints;
    Atom trayOpcode, trayVisual, xembedInfo, manager, traySelection, taskbarCreated;
};

struct Shared;  // surface.cpp: the image behind a layered window

// One window of the program, as this side knows it: what was asked for
// (styles, z-order wishes) and what the server last said (place, mapping).
struct WinState {
    std::string title;
    uint32_t ex = 0;
    Window owner = 0;
    IRect rect;               // root coordinates, kept current by moves and ConfigureNotify
    bool mapped = false;      // MapNotify seen, UnmapNotify not since
    bool reparented = false;  // a window manager framed it: ConfigureNotify x, y are the frame's
    bool above = false, below = false;
    bool keepAtBottom = false;
    bool trackLeave = false;
    bool focusOnMap = false;
    bool menu = false;  // a pop-up of showMenu: its events go to the menu, never to the handler
    int cursor = -1;    // the plat::Cursor last defined on it
    Shared* surface = nullptr;  // the image last presented, put again on Expose
};

struct State {
    Display* dpy = nullptr;
    int screen = 0;
    ::Window root = 0;
    Atoms atom{};
    // The visual of layered windows: the 32-bit ARGB one when the server
    // offers it, else the default (pixels then shown over black).
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool argb = false;
    GC gc = nullptr;  // for putting images on windows of `depth`, made with the first one
    bool dead = false;  // the connection broke: every call does nothing from then on
    std::map<::Window, WinState> windows;
    // The last answer of fullScreenArea while nothing it was read from has
    // changed (unset: ask the server again), and the other program's
    // window it watches for changes.
    std::optional<std::optional<IRect>> fullScreen;
    ::Window fullScreenWatched = 0;
};

// The connection, opened on first use; null when there is no display or it
// went away. Every platform call starts here.
State* state();
// The record of a window of the program; null for anything else.
WinState* find(Window w);

// Makes an X window and its record. `overrideRedirect` is for the menu's
// pop-ups only; widgets are managed top-level windows.
Window createXWindow(const WindowSpec& spec, bool layered, bool overrideRedirect);

// The handler's answer, nullopt when there is no handler.
Reply deliver(Event& e);
// X events that arrive while a menu is open and are not the menu's own:
// handed to the loop once the menu has closed.
void deferEvent(const XEvent& ev);
// Translates one X event into the handler's events (events.cpp).
void dispatch(XEvent& ev);
// The modifier flags of an X event's state field.
uint32_t modsOf(unsigned state);
// Forgets what the other areas keep about a window that is being destroyed.
void forgetWindow(Window w);

// Surfaces: puts the window's last image again (after Expose).
void redraw(Window w);
// A window went away: its surface no longer points at it.
void detachSurface(Window w);

// Forgets the kept full-screen answer when the event changes what it was
// read from (monitor.cpp).
void noteFullScreenEvent(State& s, const XEvent& ev);
// The tray's window events; true when the event was the tray's.
bool trayEvent(const XEvent& ev);
// The write end of the loop's wake-up pipe, made on first use.
int wakeFd();
// A signal asked the program to end, or the display went away: the menu's
// own stretch of the loop closes the menu and leaves the rest to the loop.
bool stopRequested();

// The instance socket's listening descriptor, -1 when none; serveInstance
// takes one waiting connection.
int instanceFd();
void serveInstance();

// Drops the timers of a window that is being destroyed.
void forgetTimers(Window w);

// The pointer capture: which window holds it (0: none), and the notice that
// the server broke it.
Window captured();
void captureBroken(Window w);
// The pointer entered (or left) one of the program's windows.
void pointerOver(Window w, bool inside);

// DPI from the Xft.dpi resource, 0 when unset; parseXftDpi reads it from
// the text of the resource database (0 when absent or not a sane number).
double resourceDpi();
double parseXftDpi(const char* resources);

}  // namespace plat::x11
