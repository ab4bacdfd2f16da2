/*
 * Opens an existing file by path, has the system flush it and closes it again, with one branch for
 * Windows and one for POSIX; a failed open or flush comes back as an error naming the path.
 */
#include "services/disk_sync.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

// Data still held in the writer's own stream buffer is not covered, so the writer has to flush or
// close first.
Error SyncToDisk(const std::string& path) {
#ifdef _WIN32
    // FlushFileBuffers needs a handle with write access.
    HANDLE h = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {"sync " + path + ": " + std::system_category().message(int(GetLastError()))};
    bool ok = FlushFileBuffers(h);
    // Taken before CloseHandle, which may change the last error.
    DWORD err = GetLastError();
    CloseHandle(h);
    if (!ok) return {"sync " + path + ": " + std::system_category().message(int(err))};
#else
    int fd = open(PathFromUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {"sync " + path + ": " + std::strerror(errno)};
    int rc = fsync(fd);
    // Saved before close, which may overwrite errno.
    int err = errno;
    close(fd);
    if (rc != 0) return {"sync " + path + ": " + std::strerror(err)};
#endif
    return {};
}
