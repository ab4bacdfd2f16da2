// The display connection: opened once on first use, its atoms interned in
// one round trip, the visual of layered windows chosen, and the error
// handlers that keep a protocol error or a broken connection from ending
// the process.
//
// Xlib's default error handler exits on any protocol error; ours ignores
// them (a BadWindow for a window another program destroyed is normal) and
// names them on stderr with PELMAR_TRACE set. A broken connection marks the
// state dead and wakes the loop, which then ends through SessionEnding so
// the layout is saved; Xlib's exit is replaced by a return.
#include "platform/x11/x11.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace plat::x11 {

namespace {

State g_state;
bool g_tried = false;

int onError(Display* dpy, XErrorEvent* e) {
    static const bool trace = std::getenv("PELMAR_TRACE") != nullptr;
    if (trace) {
        char text[128] = {};
        XGetErrorText(dpy, e->error_code, text, sizeof text);
        std::fprintf(stderr, "pelmar: X error %s (request %d, resource 0x%lx)\n", text, e->request_code,
                     e->resourceid);
    }
    return 0;
}

int onIoError(Display*) {
    g_state.dead = true;
    // The loop sleeps in poll: a byte on the wake pipe makes it look.
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd(), &b, 1);
    return 0;
}

// Called instead of exit() once the connection is gone; returning lets
// Xlib mark the display dead and return from the call that noticed.
void onIoExit(Display*, void*) {}

void internAtoms(State& s) {
    // Names and fields in the same order.
    static constexpr const char* names[] = {
        "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TRANSIENT_FOR", "UTF8_STRING",
        "_NET_WM_NAME", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
        "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
        "_NET_WM_STATE_FULLSCREEN", "_NET_WM_USER_TIME", "_NET_ACTIVE_WINDOW", "_NET_WORKAREA",
        "_NET_CURRENT_DESKTOP", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_WINDOW_TYPE_DESKTOP",
        "_NET_WM_WINDOW_TYPE_DOCK", "_MOTIF_WM_HINTS", "_NET_SYSTEM_TRAY_OPCODE", "_NET_SYSTEM_TRAY_VISUAL",
        "_XEMBED_INFO", "MANAGER", nullptr /* tray selection, per screen */, "TaskbarCreated",
    };
    constexpr int n = sizeof names / sizeof names[0];
    static_assert(sizeof(Atoms) == n * sizeof(Atom));
    char tray[32];
    std::snprintf(tray, sizeof tray, "_NET_SYSTEM_TRAY_S%d", s.screen);
    char* list[n];
    for (int i = 0; i < n; ++i) list[i] = const_cast<char*>(names[i] ? names[i] : tray);
    Atom out[n];
    XInternAtoms(s.dpy, list, n, False, out);
    std::memcpy(&s.atom, out, sizeof out);
}

void chooseVisual(State& s) {
    XVisualInfo vi;
    if (XMatchVisualInfo(s.dpy, s.screen, 32, TrueColor, &vi)) {
        s.visual = vi.visual;
        s.depth = 32;
        s.argb = true;
        s.colormap = XCreateColormap(s.dpy, s.root, vi.visual, AllocNone);
        return;
    }
    s.visual = DefaultVisual(s.dpy, s.screen);
    s.depth = DefaultDepth(s.dpy, s.screen);
    s.colormap = DefaultColormap(s.dpy, s.screen);
}

}  // namespace

State* state() {
    if (!g_tried) {
        g_tried = true;
        XSetErrorHandler(onError);
        XSetIOErrorHandler(onIoError);
        if (Display* dpy = XOpenDisplay(nullptr)) {
            XSetIOErrorExitHandler(dpy, onIoExit, nullptr);
            g_state.dpy = dpy;
            g_state.screen = DefaultScreen(dpy);
            g_state.root = RootWindow(dpy, g_state.screen);
            internAtoms(g_state);
            chooseVisual(g_state);
            // The tray manager announces itself on the root window, and the
            // window manager names the active window there.
            XSelectInput(dpy, g_state.root, StructureNotifyMask | PropertyChangeMask);
        }
    }
    return g_state.dpy && !g_state.dead ? &g_state : nullptr;
}

WinState* find(Window w) {
    if (!g_state.dpy) return nullptr;
    auto it = g_state.windows.find(::Window(w));
    return it != g_state.windows.end() ? &it->second : nullptr;
}

double parseXftDpi(const char* resources) {
    if (!resources) return 0;
    // Lines "name:\tvalue"; only Xft.dpi matters here.
    constexpr const char key[] = "Xft.dpi:";
    constexpr size_t keyLen = sizeof key - 1;
    for (const char* line = resources; *line;) {
        const char* end = std::strchr(line, '\n');
        const size_t len = end ? size_t(end - line) : std::strlen(line);
        if (len > keyLen && std::strncmp(line, key, keyLen) == 0) {
            const std::string value(line + keyLen, len - keyLen);
            char* stop = nullptr;
            const double v = std::strtod(value.c_str(), &stop);
            return stop != value.c_str() && v > 0 && v < 2000 ? v : 0;
        }
        line += len + (end ? 1 : 0);
    }
    return 0;
}

double resourceDpi() {
    State* s = state();
    return s ? parseXftDpi(XResourceManagerString(s->dpy)) : 0;
}

}  // namespace plat::x11
