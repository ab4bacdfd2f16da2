/*
 * Creates a file under a name, writes to it and closes it, once with the Windows API and once with
 * POSIX calls. Create clears an old file or link from the name, then opens in a mode that refuses
 * an existing one; Write and Close use the handle it stored. An Error tests true on failure. The
 * destructor drops the result of closing, so a caller that needs a late error must call Close
 * itself.
 */
#include "services/new_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/files.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

Error removeLeftover(const std::string& path) {
    std::error_code ec;
    const fs::path p = PathFromUtf8(path);
    // symlink_status looks at the link itself, so a dangling link counts as existing and is
    // removed without touching its target. A failed lookup is not reported here; the exclusive
    // create that follows decides.
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st)) return {};
    if (fs::is_directory(st)) return {"create " + path + ": a folder is in the way"};
    if (!fs::remove(p, ec) && ec) return {"remove " + path + ": " + ec.message()};
    return {};
}

}  // namespace

#ifdef _WIN32

static Error winError(std::string_view op, const std::string& path) {
    return {std::string(op) + " " + path + ": " + std::system_category().message(int(GetLastError()))};
}

NewFile::~NewFile() { (void)Close(); }

bool NewFile::IsOpen() const { return handle_ != nullptr; }

Error NewFile::Create(const std::string& path, std::optional<fs::perms>) {
    path_ = path;
    if (Error err = removeLeftover(path)) return err;
    // CREATE_NEW fails on any existing name, links included. Permissions
    // are the folder's inherited access rules.
    HANDLE h = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return winError("create", path);
    handle_ = h;
    return {};
}

Error NewFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // DWORD has 32 bits, so a larger size would be cut off by the cast; 2.5 GiB goes out as 1,
        // 1 and 0.5 GiB.
        DWORD piece = DWORD(std::min<size_t>(bytes.size(), 1u << 30)), written = 0;
        if (!WriteFile(static_cast<HANDLE>(handle_), bytes.data(), piece, &written, nullptr) || written == 0)
            return winError("write", path_);
        bytes.remove_prefix(written);
    }
    return {};
}

Error NewFile::Close() {
    if (!handle_) return {};
    const bool ok = CloseHandle(static_cast<HANDLE>(handle_)) != FALSE;
    handle_ = nullptr;
    return ok ? Error{} : winError("close", path_);
}

#else

static Error posixError(std::string_view op, const std::string& path) {
    return {std::string(op) + " " + path + ": " + std::strerror(errno)};
}

NewFile::~NewFile() { (void)Close(); }

bool NewFile::IsOpen() const { return fd_ >= 0; }

Error NewFile::Create(const std::string& path, std::optional<fs::perms> perms) {
    path_ = path;
    if (Error err = removeLeftover(path)) return err;
    // O_EXCL also refuses a link at the name, dangling or not.
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) return posixError("create", path);
    // fchmod ignores the process's mask, which open applies: with mask 077, 0644 from open gives
    // 0600, but from here stays 0644.
    if (perms && fchmod(fd_, mode_t(*perms & fs::perms::mask)) != 0) return posixError("chmod", path);
    return {};
}

Error NewFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return posixError("write", path_);
        bytes.remove_prefix(size_t(n));
    }
    return {};
}

Error NewFile::Close() {
    if (fd_ < 0) return {};
    const int rc = close(fd_);
    // Forgotten even when close failed, so that the destructor cannot close a number the system
    // has since given to another file.
    fd_ = -1;
    return rc == 0 ? Error{} : posixError("close", path_);
}

#endif
