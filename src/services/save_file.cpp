#include "services/save_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/files.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

Error WriteFileAtomic(const std::string& path, std::string_view bytes) {
    const fs::path target = PathFromUtf8(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return {"mkdir " + Utf8FromPath(target.parent_path()) + ": " + ec.message()};
    }
    const std::string tmp = path + ".tmp";
    std::ofstream out(PathFromUtf8(tmp), std::ios::binary | std::ios::trunc);
    if (!out) return {"open " + tmp + ": " + std::strerror(errno)};
    // From here on the temporary file is ours: a failure removes it.
    auto failed = [&](std::string msg) {
        if (out.is_open()) out.close();
        fs::remove(PathFromUtf8(tmp), ec);
        return Error{std::move(msg)};
    };
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) return failed("write " + tmp + ": " + std::strerror(errno));
    // On the disk before the rename, so that a crash cannot leave the new
    // name pointing at data that never got written.
    if (!plat::flushFile(tmp)) return failed("flush " + tmp + ": the data could not be put on the disk");
    if (std::string err = plat::replaceFile(tmp, path); !err.empty()) return failed(std::move(err));
    return {};
}
