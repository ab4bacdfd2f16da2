// Replacing a file by renaming another over it, and flushing a file's data
// to the disk.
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

}  // namespace plat
