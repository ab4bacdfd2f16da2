// What the Windows platform files share: UTF-8 <-> UTF-16 conversion, the
// window handle casts, the one window class, and the optional system
// functions, each looked up once by name so that a system without one
// loses only the feature that needs it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace plat::win32 {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view w);
inline std::string utf8(const wchar_t* w) { return w ? utf8(std::wstring_view(w)) : std::string(); }

inline HWND hwnd(Window w) { return reinterpret_cast<HWND>(w); }
inline Window window(HWND h) { return reinterpret_cast<Window>(h); }

inline constexpr const wchar_t* kClassName = L"PelmarWidget";
// The tray icon's callback message, sent by the shell to the tray's window.
inline constexpr UINT kTrayMessage = WM_APP + 1;

// Registers the program's window class on first use; false when that failed.
bool ensureClass();

// A function exported by a library of the system folder; null when the
// library or the function is missing. Callers keep the result in a static,
// so each function is looked up once. With PELMAR_TRACE set, a missing one
// is named on stderr.
FARPROC systemProc(const wchar_t* library, const char* name);
template <typename T>
T systemFunction(const wchar_t* library, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(systemProc(library, name)));
}

}  // namespace plat::win32
