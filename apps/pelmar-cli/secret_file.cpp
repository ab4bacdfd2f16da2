/*
 * Creates a new file and writes the bytes, through Win32 on Windows and POSIX calls elsewhere.
 * Both versions set the access rights and refuse an existing path in the creating call itself, so
 * the file has no moment with wider access. After a failed write the partial file is deleted, and
 * the Error names step, path and cause.
 */
#include "secret_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/files.h"

#ifdef _WIN32
#include <windows.h>
// sddl.h needs windows.h first.
#include <sddl.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef _WIN32

static Error winError(std::string_view op, const std::string& path, DWORD code) {
    return {std::string(op) + " " + path + ": " + std::system_category().message(int(code))};
}

Error WriteSecretFile(const std::string& path, std::string_view bytes) {
    // A protected DACL with one entry, full access for the file's owner:
    // nothing is inherited from the folder.
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1, &sd, nullptr))
        return winError("create", path, GetLastError());
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    HANDLE h = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_WRITE, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Read before LocalFree, which may change the thread's last error.
    DWORD createErr = GetLastError();
    LocalFree(sd);
    if (h == INVALID_HANDLE_VALUE) return winError("create", path, createErr);
    DWORD written = 0;
    bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    DWORD writeErr = GetLastError();
    CloseHandle(h);
    if (!ok) {
        // The handle was opened without sharing, so deletion can work only once it is closed.
        DeleteFileW(PathFromUtf8(path).c_str());
        return winError("write", path, writeErr);
    }
    return {};
}

#else

Error WriteSecretFile(const std::string& path, std::string_view bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return {"create " + path + ": " + std::strerror(errno)};
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes: if 60 of 100 go through, the next starts at 60.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Error err{"write " + path + ": " + std::strerror(errno)};
            close(fd);
            unlink(path.c_str());
            return err;
        }
        done += size_t(n);
    }
    // Some file systems report a failed write only at close.
    if (close(fd) != 0) {
        Error err{"write " + path + ": " + std::strerror(errno)};
        unlink(path.c_str());
        return err;
    }
    return {};
}

#endif
