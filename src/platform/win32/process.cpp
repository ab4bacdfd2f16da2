// Processes (image path, waiting for an end, starting with arguments) and
// opening a file with its associated program.
#include "platform/win32/win32.h"

#include <shellapi.h>

#include <system_error>

namespace plat {

namespace {

// One argument quoted so that the C runtime's parser gives it back whole:
// backslashes are doubled only where a quote follows them.
void appendQuoted(std::wstring& cmd, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        cmd += arg;
        return;
    }
    cmd += L'"';
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        cmd.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        cmd += c;
    }
    cmd.append(slashes * 2, L'\\');
    cmd += L'"';
}

}  // namespace

uint32_t currentProcessId() { return GetCurrentProcessId(); }

std::string processImagePath(uint32_t pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) return {};
    wchar_t buf[520];
    DWORD len = DWORD(std::size(buf));
    std::string path;
    if (QueryFullProcessImageNameW(h, 0, buf, &len)) path = win32::utf8(std::wstring_view(buf, len));
    CloseHandle(h);
    return path;
}

bool waitProcessEnd(uint32_t pid, uint32_t ms) {
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!h) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    const DWORD r = WaitForSingleObject(h, ms);
    CloseHandle(h);
    return r == WAIT_OBJECT_0;
}

std::string startProcess(const std::string& exe, const std::vector<std::string>& args) {
    const std::wstring wexe = win32::wide(exe);
    std::wstring cmd;
    appendQuoted(cmd, wexe);
    for (const std::string& a : args) {
        cmd += L' ';
        appendQuoted(cmd, win32::wide(a));
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(wexe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return std::system_category().message(int(GetLastError()));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return {};
}

bool shellOpen(const std::string& path) {
    auto r = reinterpret_cast<intptr_t>(
        ShellExecuteW(nullptr, L"open", win32::wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return r > 32;  // values up to 32 are errors
}

}  // namespace plat
