// Files for the native tools: replace-by-rename and flush over POSIX calls.
#include <cerrno>
#include <cstdio>
#include <cstring>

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

}  // namespace plat
