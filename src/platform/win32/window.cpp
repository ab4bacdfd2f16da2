// Windows of the program's one class, the window procedure that turns each
// message into one plat::Event for the registered handler, the event loop,
// and posting to the user-interface thread.
//
// The window procedure only translates; the handler decides. What it
// answers on its own: WM_MOUSEACTIVATE (no activation for windows created
// with kExNoActivate) and WM_WINDOWPOSCHANGING (to the bottom for windows
// under setKeepAtBottom).
//
// postToMain posts a private message to a hidden message-only window made
// on the user-interface thread by setEventHandler. A message-only window
// rather than PostThreadMessage: thread messages are lost while a modal loop
// (a pop-up menu, a system move) runs, window messages are not. Posts made
// before setEventHandler has run are dropped.
//
// Not here: timers, cursor, capture and keys (input.cpp), surfaces
// (surface.cpp), the tray (tray.cpp).
#include "platform/win32/win32.h"

#include <windowsx.h>

#include <atomic>
#include <set>

namespace plat {

namespace {

// The private message of postToMain: wParam the caller's message, lParam its parameter.
constexpr UINT kPostedMessage = WM_APP + 0x3F0;

EventHandler g_handler;
std::atomic<HWND> g_postWindow{nullptr};
std::set<HWND> g_keepAtBottom;  // user-interface thread only

uint32_t currentMods() {
    uint32_t m = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000) m |= kModShift;
    if (GetKeyState(VK_CONTROL) & 0x8000) m |= kModCtrl;
    if (GetKeyState(VK_MENU) & 0x8000) m |= kModAlt;
    return m;
}

// The handler's answer, or nullopt when there is no handler.
Reply handle(Event& e) { return g_handler ? g_handler(e) : std::nullopt; }

// Hands the event over; the system's default answer when the handler has none.
LRESULT deliver(Event& e, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Reply r = handle(e);
    return r ? LRESULT(*r) : DefWindowProcW(h, msg, wp, lp);
}

Event windowEvent(EventType type, HWND h) {
    Event e;
    e.type = type;
    e.window = win32::window(h);
    return e;
}

Event mouseEvent(EventType type, HWND h, LPARAM lp) {
    Event e = windowEvent(type, h);
    e.x = GET_X_LPARAM(lp);
    e.y = GET_Y_LPARAM(lp);
    e.mods = currentMods();
    return e;
}

// Non-client mouse messages carry screen coordinates; events carry window ones.
Event nonClientEvent(EventType type, HWND h, LPARAM lp) {
    Event e = mouseEvent(type, h, lp);
    POINT p{e.x, e.y};
    ScreenToClient(h, &p);
    e.x = p.x;
    e.y = p.y;
    e.nonClient = true;
    return e;
}

// The mouse messages that become one event each, with nothing else to read.
struct mouseMessage {
    UINT msg;
    EventType type;
    bool nonClient;  // screen coordinates, turned into window ones
};
constexpr mouseMessage kMouseMessages[] = {
    {WM_MOUSEMOVE, EventType::MouseMove, false},     {WM_LBUTTONDOWN, EventType::MouseDown, false},
    {WM_LBUTTONUP, EventType::MouseUp, false},       {WM_LBUTTONDBLCLK, EventType::DoubleClick, false},
    {WM_NCLBUTTONDBLCLK, EventType::DoubleClick, true}, {WM_RBUTTONUP, EventType::RightUp, false},
    {WM_NCRBUTTONUP, EventType::RightUp, true},
};

LRESULT CALLBACK wndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (h == g_postWindow.load(std::memory_order_relaxed)) {
        if (msg != kPostedMessage) return DefWindowProcW(h, msg, wp, lp);
        Event e;
        e.type = EventType::Posted;
        e.message = uint32_t(wp);
        e.param = uintptr_t(lp);
        handle(e);
        return 0;
    }
    for (const mouseMessage& m : kMouseMessages) {
        if (m.msg != msg) continue;
        Event e = m.nonClient ? nonClientEvent(m.type, h, lp) : mouseEvent(m.type, h, lp);
        return deliver(e, h, msg, wp, lp);
    }
    switch (msg) {
    case WM_MOUSEACTIVATE:
        if (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_NOACTIVATE) return MA_NOACTIVATE;
        break;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        if (!(pos->flags & SWP_NOZORDER) && g_keepAtBottom.count(h)) pos->hwndInsertAfter = HWND_BOTTOM;
        break;
    }
    case WM_NCDESTROY:
        g_keepAtBottom.erase(h);
        break;
    case WM_NCLBUTTONDOWN: {
        // Only a press on a part answered as caption; the default then runs
        // the system's move loop.
        if (wp != HTCAPTION) break;
        Event e = nonClientEvent(EventType::NonClientDown, h, lp);
        return deliver(e, h, msg, wp, lp);
    }
    case WM_MOUSEWHEEL: {
        Event e = mouseEvent(EventType::Wheel, h, lp);  // screen coordinates
        e.wheel = GET_WHEEL_DELTA_WPARAM(wp);
        return deliver(e, h, msg, wp, lp);
    }
    case WM_MOUSELEAVE: {
        Event e = windowEvent(EventType::MouseLeave, h);
        return deliver(e, h, msg, wp, lp);
    }
    case WM_CAPTURECHANGED: {
        Event e = windowEvent(EventType::CaptureLost, h);
        return deliver(e, h, msg, wp, lp);
    }
    case WM_SETCURSOR: {
        // Outside the client area (borders, caption) the system's cursor stays.
        if (LOWORD(lp) != HTCLIENT) break;
        Event e = windowEvent(EventType::SetCursor, h);
        e.mods = currentMods();
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(h, &p);
        e.x = p.x;
        e.y = p.y;
        return deliver(e, h, msg, wp, lp);
    }
    case WM_NCHITTEST: {
        Event e = mouseEvent(EventType::HitTest, h, lp);  // screen coordinates
        Reply r = handle(e);
        return r ? LRESULT(*r) : HTCLIENT;
    }
    case WM_MOVING: {
        auto* rc = reinterpret_cast<RECT*>(lp);
        Event e = windowEvent(EventType::Moving, h);
        e.mods = currentMods();
        e.rect = {rc->left, rc->top, rc->right, rc->bottom};
        Reply r = handle(e);
        if (!r) return DefWindowProcW(h, msg, wp, lp);
        *rc = {e.rect.left, e.rect.top, e.rect.right, e.rect.bottom};
        return LRESULT(*r);
    }
    case WM_EXITSIZEMOVE: {
        Event e = windowEvent(EventType::MoveEnded, h);
        return deliver(e, h, msg, wp, lp);
    }
    case WM_KEYDOWN: {
        Event e = windowEvent(EventType::KeyDown, h);
        e.key = int32_t(wp);
        e.mods = currentMods();
        return deliver(e, h, msg, wp, lp);
    }
    case WM_TIMER: {
        Event e = windowEvent(EventType::Timer, h);
        e.timer = int32_t(wp);
        return deliver(e, h, msg, wp, lp);
    }
    case WM_DPICHANGED: {
        const auto* rc = reinterpret_cast<const RECT*>(lp);
        Event e = windowEvent(EventType::DpiChanged, h);
        e.dpi = LOWORD(wp);
        e.rect = {rc->left, rc->top, rc->right, rc->bottom};
        return deliver(e, h, msg, wp, lp);
    }
    case WM_QUERYENDSESSION: {
        Event e = windowEvent(EventType::SessionEnding, h);
        return deliver(e, h, msg, wp, lp);
    }
    case win32::kTrayMessage: {
        Event e = windowEvent(EventType::Tray, h);
        e.message = LOWORD(lp);
        return deliver(e, h, msg, wp, lp);
    }
    default:
        // Ids from RegisterWindowMessage lie in 0xC000..0xFFFF.
        if (msg >= 0xC000 && msg <= 0xFFFF) {
            Event e = windowEvent(EventType::Registered, h);
            e.message = msg;
            e.param = uintptr_t(lp);
            return deliver(e, h, msg, wp, lp);
        }
        break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

namespace win32 {

bool ensureClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = wndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

}  // namespace win32

Window createWindow(const WindowSpec& spec) {
    if (!win32::ensureClass()) return 0;
    HWND h = CreateWindowExW(spec.exStyle, win32::kClassName, win32::wide(spec.title).c_str(), WS_POPUP, spec.pos.x,
                             spec.pos.y, spec.width, spec.height, win32::hwnd(spec.owner), nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    return win32::window(h);
}

void destroyWindow(Window w) {
    if (w) DestroyWindow(win32::hwnd(w));
}

void showWindow(Window w) { ShowWindow(win32::hwnd(w), SW_SHOWNOACTIVATE); }

void activateWindow(Window w) {
    ShowWindow(win32::hwnd(w), SW_SHOW);
    SetForegroundWindow(win32::hwnd(w));
}

bool windowExists(Window w) { return w && IsWindow(win32::hwnd(w)); }

uint32_t exStyle(Window w) { return uint32_t(GetWindowLongPtrW(win32::hwnd(w), GWL_EXSTYLE)); }

void setExStyle(Window w, uint32_t style) { SetWindowLongPtrW(win32::hwnd(w), GWL_EXSTYLE, LONG_PTR(style)); }

Window owner(Window w) { return Window(GetWindowLongPtrW(win32::hwnd(w), GWLP_HWNDPARENT)); }

void setOwner(Window w, Window o) { SetWindowLongPtrW(win32::hwnd(w), GWLP_HWNDPARENT, LONG_PTR(o)); }

Window desktopWindow() { return win32::window(FindWindowW(L"Progman", nullptr)); }

void setZOrder(Window w, ZOrder z) {
    HWND after = z == ZOrder::Topmost ? HWND_TOPMOST : z == ZOrder::NotTopmost ? HWND_NOTOPMOST : HWND_BOTTOM;
    SetWindowPos(win32::hwnd(w), after, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

void setKeepAtBottom(Window w, bool on) {
    if (on)
        g_keepAtBottom.insert(win32::hwnd(w));
    else
        g_keepAtBottom.erase(win32::hwnd(w));
}

void moveWindow(Window w, Point p) {
    SetWindowPos(win32::hwnd(w), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

IRect windowRect(Window w) {
    RECT rc;
    if (!w || !GetWindowRect(win32::hwnd(w), &rc)) return {};
    return {rc.left, rc.top, rc.right, rc.bottom};
}

void setEventHandler(EventHandler handler) {
    g_handler = std::move(handler);
    if (!g_postWindow.load() && win32::ensureClass()) {
        HWND h = CreateWindowExW(0, win32::kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        g_postWindow.store(h);
    }
}

int runLoop() {
    MSG m;
    for (;;) {
        BOOL r = GetMessageW(&m, nullptr, 0, 0);
        if (r == 0) return int(m.wParam);
        if (r < 0) return 1;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void quit(int code) { PostQuitMessage(code); }

void postToMain(uint32_t message, uintptr_t param) {
    if (HWND h = g_postWindow.load()) PostMessageW(h, kPostedMessage, WPARAM(message), LPARAM(param));
}

uint32_t registerMessage(std::string_view name) { return RegisterWindowMessageW(win32::wide(name).c_str()); }

}  // namespace plat
