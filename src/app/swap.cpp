// Swapping the running executable for the verified download and starting
// the new build. Windows lets a running program's file be renamed but not
// deleted or overwritten, so the old build moves aside to ".old" and the
// new one takes its name; the new build deletes ".old" once this process
// has ended (after_update.cpp).
#include <thread>

#include "app/updater.h"
#include "platform/platform.h"

namespace {

// The rename, tried up to kRenameAttempts times; the last error, or empty.
std::string renameWithRetries(const std::string& from, const std::string& to, std::chrono::milliseconds delay) {
    std::string err;
    for (int i = 0; i < kRenameAttempts; ++i) {
        if (i > 0) std::this_thread::sleep_for(delay);
        err = plat::renameFile(from, to);
        if (err.empty()) break;
    }
    return err;
}

std::string fileName(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

Error swapAndRestart(const std::string& exe, std::chrono::milliseconds retryDelay) {
    const std::string fresh = exe + ".download", old = exe + ".old";
    (void)plat::removeFile(old);

    if (std::string err = renameWithRetries(exe, old, retryDelay); !err.empty())
        return {"can't replace " + fileName(exe) + " (is the folder writable?): " + err};
    if (std::string err = renameWithRetries(fresh, exe, retryDelay); !err.empty()) {
        (void)renameWithRetries(old, exe, retryDelay);
        return {"couldn't move the new version into place: " + err};
    }
    if (std::string err = plat::startProcess(exe, {"--after-update", std::to_string(plat::currentProcessId())});
        !err.empty()) {
        // The new build goes (it is still the verified download, but will
        // not run here); the running build takes its name back.
        (void)plat::removeFile(exe);
        (void)renameWithRetries(old, exe, retryDelay);
        return {"the new version wouldn't start, kept this one: " + err};
    }
    return {};
}
