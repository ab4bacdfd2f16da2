// The per-session single-instance lock (a named mutex held until the
// process ends) and the signal a second start posts to the first.
#include "platform/win32/win32.h"

namespace plat {

bool acquireInstanceLock(std::string_view name) {
    HANDLE m = CreateMutexW(nullptr, FALSE, win32::wide(name).c_str());
    const DWORD err = GetLastError();
    // Only an existing name means another instance; any other failure lets
    // this process run as the first. The handle is never closed: the lock
    // lasts as long as the process.
    if (m && err == ERROR_ALREADY_EXISTS) {
        CloseHandle(m);
        return false;
    }
    return true;
}

bool postToInstance(std::string_view title, uint32_t message) {
    HWND h = FindWindowW(win32::kClassName, win32::wide(title).c_str());
    if (!h) return false;
    AllowSetForegroundWindow(ASFW_ANY);
    return PostMessageW(h, message, 0, 0) != FALSE;
}

}  // namespace plat
