#include "core/files.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

fs::path PathFromUtf8(std::string_view utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const fs::path& p) {
    std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

static Error ioError(std::string_view op, const std::string& path, int err) {
    return {std::string(op) + " " + path + ": " + std::strerror(err)};
}

Error ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in) return ioError("open", path, errno);
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // What the library throws for a read the system refuses (a folder
        // at the path, for one) is a read error like any other.
        return ioError("read", path, errno ? errno : EIO);
    }
    if (in.bad()) return ioError("read", path, errno);
    out = std::move(bytes);
    return {};
}
