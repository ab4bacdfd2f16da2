// The program's own path, the roaming and local application-data folders,
// and environment variables.
#include "platform/win32/win32.h"

#include <shlobj.h>

namespace plat {

namespace {

std::string knownFolder(const KNOWNFOLDERID& id) {
    PWSTR p = nullptr;
    std::string out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &p)) && p) out = win32::utf8(p);
    CoTaskMemFree(p);
    return out;
}

}  // namespace

std::string exePath() {
    // Paths may be longer than MAX_PATH: grow until the whole path fits.
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return win32::utf8(std::wstring_view(buf.data(), n));
        if (buf.size() >= 32768) return {};
        buf.resize(buf.size() * 2);
    }
}

std::string roamingAppData() { return knownFolder(FOLDERID_RoamingAppData); }

bool selfUpdates() { return true; }

std::string sessionName() { return "Windows"; }

std::string localAppData() { return knownFolder(FOLDERID_LocalAppData); }

std::string envVar(std::string_view name) {
    const std::wstring wname = win32::wide(name);
    DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) return {};
    std::wstring buf(n, L'\0');
    n = GetEnvironmentVariableW(wname.c_str(), buf.data(), n);
    buf.resize(n < buf.size() ? n : 0);
    return win32::utf8(buf);
}

}  // namespace plat
