// Replacing a file by renaming another over it, plain renames and
// deletions, a file's real path, and flushing a file's data to the disk.
#include "platform/win32/win32.h"

#include <system_error>

namespace plat {

std::string replaceFile(const std::string& from, const std::string& to) {
    // MoveFileEx replaces an existing target in one step; a plain rename
    // refuses to. Write-through: the rename is on the disk when it returns.
    if (MoveFileExW(win32::wide(from).c_str(), win32::wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return "rename " + from + " " + to + ": " + std::system_category().message(int(GetLastError()));
}

bool flushFile(const std::string& path) {
    HANDLE h = CreateFileW(win32::wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = FlushFileBuffers(h) != FALSE;
    CloseHandle(h);
    return ok;
}

std::string renameFile(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target.
    // A running program's own image may be renamed (not deleted): that is
    // what lets the updater move it aside.
    if (MoveFileExW(win32::wide(from).c_str(), win32::wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    return "rename " + from + " " + to + ": " + std::system_category().message(int(GetLastError()));
}

std::string removeFile(const std::string& path) {
    if (DeleteFileW(win32::wide(path).c_str())) return {};
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return {};
    return "delete " + path + ": " + std::system_category().message(int(err));
}

std::string realPath(const std::string& path, std::string& err) {
    // No access asked for: only the handle's name is wanted. Backup
    // semantics lets a folder be opened too.
    HANDLE h = CreateFileW(win32::wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = std::system_category().message(int(GetLastError()));
        return {};
    }
    std::wstring buf(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= buf.size()) {
        buf.resize(n + 1);
        n = GetFinalPathNameByHandleW(h, buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    const DWORD lastErr = GetLastError();
    CloseHandle(h);
    if (n == 0 || n >= buf.size()) {
        err = std::system_category().message(int(lastErr));
        return {};
    }
    buf.resize(n);
    // The answer is in the "\\?\" form; programs and users know the plain one.
    if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0)
        buf = L"\\\\" + buf.substr(8);
    else if (buf.rfind(L"\\\\?\\", 0) == 0)
        buf.erase(0, 4);
    return win32::utf8(buf);
}

}  // namespace plat
