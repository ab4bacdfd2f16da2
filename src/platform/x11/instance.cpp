// The single-instance lock and the signal a second start sends the first,
// over a per-user Unix socket.
//
// The folder is $XDG_RUNTIME_DIR, else /tmp/pelmar-<uid> (made 0700 and
// refused when it is not ours). The name keeps only [A-Za-z0-9_-] of the
// one asked for. The lock is flock() on "<name>.lock", held until the
// process ends; only its holder removes a stale socket and binds
// "<name>.sock". The listener joins the event loop's poll: each connection
// sends "<title>\n<message id>\n", and the window of that title gets a
// Registered event; the answer is one byte, '1' when such a window exists.
#include "platform/x11/x11.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>


namespace plat {

namespace {

int g_listener = -1;

std::string runtimeFolder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return xdg;
    const std::string dir = "/tmp/pelmar-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    // Another user's folder of that name must not hold our socket.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
    return dir;
}

std::string sanitize(std::string_view name) {
    std::string out;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            out += c;
    return out.empty() ? "pelmar" : out;
}

bool socketAddress(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The socket path of the instance of `name`; empty when there is no folder.
std::string socketPath(std::string_view name) {
    const std::string dir = runtimeFolder();
    return dir.empty() ? std::string() : dir + "/" + sanitize(name) + ".sock";
}

// The last instance name the lock was asked for: postToInstance finds the
// first instance's socket by it.
std::string g_name = "PelmarDesktopWidgets";

}  // namespace

namespace x11 {

int instanceFd() { return g_listener; }

void serveInstance() {
    const int c = accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    // A client that connects and sends nothing must not stall the loop.
    timeval tv{1, 0};
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string text;
    char buf[256];
    while (text.size() < 4096 && std::count(text.begin(), text.end(), '\n') < 2) {
        const ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    const size_t nl = text.find('\n');
    uint32_t message = 0;
    Window target = 0;
    if (nl != std::string::npos) {
        const std::string title = text.substr(0, nl);
        const char* first = text.data() + nl + 1;
        std::from_chars(first, text.data() + text.size(), message);
        if (State* s = state())
            for (const auto& [xw, ws] : s->windows)
                if (!ws.menu && ws.title == title) target = Window(xw);
    }
    const char answer = target && message ? '1' : '0';
    [[maybe_unused]] ssize_t n = write(c, &answer, 1);
    close(c);
    if (answer != '1') return;
    Event e;
    e.type = EventType::Registered;
    e.window = target;
    e.message = message;
    deliver(e);
}

}  // namespace x11

bool acquireInstanceLock(std::string_view name) {
    g_name = std::string(name);
    const std::string path = socketPath(name);
    // No folder for the lock: run as the first instance, as the contract says.
    if (path.empty()) return true;
    const std::string lockPath = path.substr(0, path.size() - 5) + ".lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return true;
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(lock);
        return !held;
    }
    // The descriptor stays open: the lock lasts as long as the process.
    sockaddr_un addr;
    if (!socketAddress(path, addr)) return true;
    unlink(path.c_str());  // a socket left by a process that died holding the lock
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return true;
    }
    g_listener = fd;
    return true;
}

bool postToInstance(std::string_view title, uint32_t message) {
    const std::string path = socketPath(g_name);
    sockaddr_un addr;
    if (path.empty() || !socketAddress(path, addr)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    timeval tv{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (ok) {
        const std::string text = std::string(title) + "\n" + std::to_string(message) + "\n";
        ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    }
    char answer = 0;
    ok = ok && read(fd, &answer, 1) == 1 && answer == '1';
    close(fd);
    return ok;
}

}  // namespace plat
