// Text conversion and the look-up of optional system functions.
#include "platform/win32/win32.h"

#include <cstdio>

namespace plat::win32 {

std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}

std::string utf8(std::wstring_view w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

FARPROC systemProc(const wchar_t* library, const char* name) {
    // Only from the system folder: a library of that name beside the
    // program or in the working folder is never loaded.
    wchar_t path[MAX_PATH + 64];
    UINT n = GetSystemDirectoryW(path, MAX_PATH);
    FARPROC proc = nullptr;
    if (n > 0 && n < MAX_PATH) {
        std::wstring full = std::wstring(path, n) + L"\\" + library;
        if (HMODULE m = LoadLibraryW(full.c_str())) proc = GetProcAddress(m, name);
    }
    static const bool trace = GetEnvironmentVariableW(L"PELMAR_TRACE", nullptr, 0) > 0;
    if (trace && !proc) std::fprintf(stderr, "pelmar: %s!%s is missing\n", utf8(library).c_str(), name);
    return proc;
}

}  // namespace plat::win32
