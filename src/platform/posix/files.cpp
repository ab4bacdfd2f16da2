// Files for the native programs over POSIX calls: replace-by-rename, plain
// renames that refuse an existing target, deletion, flush and real paths.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "platform/platform.h"

namespace plat {

std::string replaceFile(const std::string& from, const std::string& to) {
    // rename(2) replaces an existing target atomically.
    if (std::rename(from.c_str(), to.c_str()) != 0) return "rename " + from + " " + to + ": " + std::strerror(errno);
    return {};
}

bool flushFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

std::string renameFile(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE makes the check and the move one step. File systems
    // without it get a hard link, which refuses an existing name too, and
    // then lose the old name.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno == EINVAL || errno == ENOSYS) {
        if (link(from.c_str(), to.c_str()) == 0) {
            if (unlink(from.c_str()) == 0) return {};
            const int err = errno;
            unlink(to.c_str());
            return "rename " + from + " " + to + ": " + std::strerror(err);
        }
    }
    return "rename " + from + " " + to + ": " + std::strerror(errno);
}

std::string removeFile(const std::string& path) {
    if (unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return {};
    return "delete " + path + ": " + std::strerror(errno);
}

std::string realPath(const std::string& path, std::string& err) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) {
        err = std::strerror(errno);
        return {};
    }
    return buf;
}

}  // namespace plat
