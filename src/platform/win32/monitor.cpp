// Monitors with their work areas, and DPI. The DPI functions are optional
// (GetDpiForWindow and GetDpiForSystem since Windows 10 1607): without them
// the DPI reads 0 and the caller falls back. DPI awareness is taken in the
// best form the system offers: per-monitor v2 (Windows 10 1703), then
// per-monitor (shcore, Windows 8.1), then system-wide (Vista).
#include "platform/win32/win32.h"

namespace plat {

namespace {

IRect irect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

Monitor describe(HMONITOR m) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!m || !GetMonitorInfoW(m, &mi)) return {};
    return {irect(mi.rcMonitor), irect(mi.rcWork), (mi.dwFlags & MONITORINFOF_PRIMARY) != 0};
}

BOOL CALLBACK collectMonitor(HMONITOR m, HDC, LPRECT, LPARAM user) {
    reinterpret_cast<std::vector<Monitor>*>(user)->push_back(describe(m));
    return TRUE;
}

}  // namespace

std::vector<Monitor> monitors() {
    std::vector<Monitor> out;
    EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&out));
    return out;
}

std::optional<Monitor> monitorFromRect(const IRect& r, bool nearest) {
    RECT rc{r.left, r.top, r.right, r.bottom};
    HMONITOR m = MonitorFromRect(&rc, nearest ? MONITOR_DEFAULTTONEAREST : MONITOR_DEFAULTTONULL);
    if (!m) return std::nullopt;
    return describe(m);
}

std::optional<IRect> fullScreenArea() {
    HWND fg = GetForegroundWindow();
    if (!fg || fg == GetDesktopWindow() || fg == GetShellWindow()) return std::nullopt;
    DWORD pid = 0;
    GetWindowThreadProcessId(fg, &pid);
    if (pid == GetCurrentProcessId()) return std::nullopt;
    // The desktop's icon layer takes the foreground when the user clicks it.
    wchar_t cls[16] = {};
    GetClassNameW(fg, cls, 16);
    if (lstrcmpW(cls, L"WorkerW") == 0 || lstrcmpW(cls, L"Progman") == 0) return std::nullopt;
    RECT rc;
    if (!GetWindowRect(fg, &rc)) return std::nullopt;
    const Monitor m = describe(MonitorFromWindow(fg, MONITOR_DEFAULTTONULL));
    const IRect& a = m.area;
    if (a.width() <= 0 || rc.left > a.left || rc.top > a.top || rc.right < a.right || rc.bottom < a.bottom)
        return std::nullopt;
    return a;
}

Monitor primaryMonitor() { return describe(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

double windowDpi(Window w) {
    using Fn = UINT(WINAPI*)(HWND);
    static const Fn getDpiForWindow = win32::systemFunction<Fn>(L"user32.dll", "GetDpiForWindow");
    if (!w || !getDpiForWindow) return 0;
    return getDpiForWindow(win32::hwnd(w));
}

double systemDpi() {
    using Fn = UINT(WINAPI*)();
    static const Fn getDpiForSystem = win32::systemFunction<Fn>(L"user32.dll", "GetDpiForSystem");
    return getDpiForSystem ? getDpiForSystem() : 0;
}

void enableDpiAwareness() {
    using ContextFn = BOOL(WINAPI*)(HANDLE);
    if (auto fn = win32::systemFunction<ContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
        if (fn(reinterpret_cast<HANDLE>(intptr_t(-4)))) return;
    }
    using AwarenessFn = HRESULT(WINAPI*)(int);
    if (auto fn = win32::systemFunction<AwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
        // PROCESS_PER_MONITOR_DPI_AWARE; E_ACCESSDENIED means the manifest already set it.
        HRESULT hr = fn(2);
        if (SUCCEEDED(hr) || hr == E_ACCESSDENIED) return;
    }
    using AwareFn = BOOL(WINAPI*)();
    if (auto fn = win32::systemFunction<AwareFn>(L"user32.dll", "SetProcessDPIAware")) fn();
}

}  // namespace plat
