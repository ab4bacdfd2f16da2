#include "core/files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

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
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return ioError("read", path, errno);
    out = std::move(bytes);
    return {};
}

Error ReplaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // MoveFileEx replaces an existing target in one step; a plain rename
    // refuses to on Windows.
    if (!MoveFileExW(PathFromUtf8(from).c_str(), PathFromUtf8(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {"rename " + from + " " + to + ": " + std::system_category().message(int(GetLastError()))};
    }
#else
    std::error_code ec;
    fs::rename(PathFromUtf8(from), PathFromUtf8(to), ec);
    if (ec) return {"rename " + from + " " + to + ": " + ec.message()};
#endif
    return {};
}

Error WriteFileAtomic(const std::string& path, std::string_view bytes) {
    fs::path target = PathFromUtf8(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return {"mkdir " + Utf8FromPath(target.parent_path()) + ": " + ec.message()};
    }
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(PathFromUtf8(tmp), std::ios::binary | std::ios::trunc);
        if (!out) return ioError("open", tmp, errno);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        if (!out) return ioError("write", tmp, errno);
    }
    return ReplaceFile(tmp, path);
}
