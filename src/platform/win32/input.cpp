// Timers, the mouse cursor and capture, leave tracking and key state.
// Timers are the window's own (WM_TIMER arrives through the window
// procedure as a Timer event).
#include "platform/win32/win32.h"

namespace plat {

void setTimer(Window w, int32_t id, uint32_t ms) { SetTimer(win32::hwnd(w), UINT_PTR(id), ms, nullptr); }

void killTimer(Window w, int32_t id) { KillTimer(win32::hwnd(w), UINT_PTR(id)); }

Point cursorPos() {
    POINT p{};
    if (!GetCursorPos(&p)) return {};
    return {p.x, p.y};
}

void setCursor(Cursor c) {
    const wchar_t* id = IDC_ARROW;
    switch (c) {
    case Cursor::Arrow: id = IDC_ARROW; break;
    case Cursor::Move: id = IDC_SIZEALL; break;
    case Cursor::SizeNWSE: id = IDC_SIZENWSE; break;
    case Cursor::Hand: id = IDC_HAND; break;
    }
    // The system's shared cursors: loading one again only returns its handle.
    SetCursor(LoadCursorW(nullptr, id));
}

void setCapture(Window w) { SetCapture(win32::hwnd(w)); }

void releaseCapture() { ReleaseCapture(); }

Window captureWindow() { return win32::window(GetCapture()); }

void trackMouseLeave(Window w) {
    TRACKMOUSEEVENT t{};
    t.cbSize = sizeof t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = win32::hwnd(w);
    TrackMouseEvent(&t);
}

bool keyDown(int32_t virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace plat
