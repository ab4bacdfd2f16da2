// A new build's first steps: waiting for the build it replaced to end, and
// deleting that build's file once it can be.
#include <charconv>

#include "app/app.h"
#include "app/updater.h"

namespace {

// A process id written as a decimal number and nothing else.
std::optional<uint32_t> processId(std::string_view text) {
    uint32_t pid = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, pid);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return pid;
}

}  // namespace

void afterUpdate(const std::vector<std::string>& args) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--after-update") continue;
        const std::optional<uint32_t> pid = processId(args[i + 1]);
        if (!pid) continue;
        logLine("update: waiting for process " + std::to_string(*pid) + " to end");
        if (!plat::waitProcessEnd(*pid, kOldProcessWaitMs))
            logLine("update: process " + std::to_string(*pid) + " still runs; starting anyway");
    }
}

void finishUpdate(app& a) {
    const std::string version = appVersion();
    if (!a.cfg.UpdJustInstalled.empty() && a.cfg.UpdJustInstalled == version)
        logLine("update: Updated to " + version + ".");

    std::string err;
    const std::string self = plat::exePath();
    const std::string exe = self.empty() ? std::string() : plat::realPath(self, err);
    if (exe.empty()) return;
    updater& u = a.upd;
    u.cleanup.start([old = exe + ".old", delay = u.cleanupDelay](task& t) {
        // The old process may still hold its file for a moment after it ended.
        for (int i = 0; i < kCleanupAttempts; ++i) {
            if (plat::removeFile(old).empty()) return;
            if (!t.sleepFor(delay)) return;
        }
        logLine("update: could not delete " + old);
    });
}
