// Folders and environment for the native tools. The application-data
// folders follow the XDG base directories: roaming is the configuration
// folder, local the cache folder (what the program keeps there is a cache).
#include <cstdlib>
#include <unistd.h>

#include "platform/platform.h"

namespace plat {

namespace {

// $xdg when set to an absolute path, else $HOME joined with `fallback`;
// empty when neither is known.
std::string xdgFolder(const char* xdg, const char* fallback) {
    std::string dir = envVar(xdg);
    if (!dir.empty() && dir[0] == '/') return dir;
    std::string home = envVar("HOME");
    return home.empty() ? std::string() : home + "/" + fallback;
}

}  // namespace

std::string exePath() {
    std::string buf(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || size_t(n) >= buf.size()) return {};
    buf.resize(size_t(n));
    return buf;
}

// A native build comes from the system's packages, which replace it.
bool selfUpdates() { return false; }

// The desktop session's autostart entries start it.
std::string sessionName() { return "the session"; }

std::string roamingAppData() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string localAppData() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }

std::string envVar(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    return v ? std::string(v) : std::string();
}

}  // namespace plat
