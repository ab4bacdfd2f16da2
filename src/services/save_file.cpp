#include "services/save_file.h"

#include <filesystem>
#include <optional>

#include "core/files.h"
#include "platform/platform.h"
#include "services/new_file.h"

namespace fs = std::filesystem;

std::string SaveTarget(const std::string& path) {
    fs::path p = PathFromUtf8(path);
    // A bound on the hops, for a loop of links.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) break;
        fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return Utf8FromPath(p);
}

Error WriteFileAtomic(const std::string& path, std::string_view bytes) {
    const std::string dest = SaveTarget(path);
    const fs::path target = PathFromUtf8(dest);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return {"mkdir " + Utf8FromPath(target.parent_path()) + ": " + ec.message()};
    }
    std::optional<fs::perms> perms;
    if (fs::file_status st = fs::status(target, ec); !ec && fs::is_regular_file(st)) perms = st.permissions();

    const std::string tmp = dest + ".tmp";
    NewFile out;
    if (Error err = out.Create(tmp, perms)) {
        // Only a file this call created is removed; what blocked the
        // creation is not ours.
        if (out.IsOpen()) {
            (void)out.Close();
            fs::remove(PathFromUtf8(tmp), ec);
        }
        return err;
    }
    auto failed = [&](Error err) {
        (void)out.Close();
        fs::remove(PathFromUtf8(tmp), ec);
        return err;
    };
    if (Error err = out.Write(bytes)) return failed(err);
    if (Error err = out.Close()) return failed(err);
    // On the disk before the rename, so that a crash cannot leave the new
    // name pointing at data that never got written.
    if (!plat::flushFile(tmp)) return failed({"flush " + tmp + ": the data could not be put on the disk"});
    if (std::string err = plat::replaceFile(tmp, dest); !err.empty()) return failed({std::move(err)});
    return {};
}
