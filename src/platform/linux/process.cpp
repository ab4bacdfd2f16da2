// Processes (own id, image path, waiting for an end, starting a program)
// and opening a file with the desktop's associated program (xdg-open).
// Programs are started without a shell, with the arguments as they are;
// each child is reaped by a small thread that waits for it, so that
// nothing is left as a zombie and no process-wide SIGCHLD setting changes.
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/platform.h"

extern char** environ;

namespace plat {

namespace {

// Starts the program (looked up on PATH when `search`), hands the child to
// a reaping thread; errno's value on failure, 0 when it started.
int spawn(const std::string& program, const std::vector<std::string>& args, bool search) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = search ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                           : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) return err;
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

bool gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

uint32_t currentProcessId() { return uint32_t(getpid()); }

std::string processImagePath(uint32_t pid) {
    std::string buf(4096, '\0');
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), buf.data(), buf.size());
    if (n <= 0 || size_t(n) >= buf.size()) return {};
    buf.resize(size_t(n));
    return buf;
}

bool waitProcessEnd(uint32_t pid, uint32_t ms) {
    if (pid == 0 || pid > uint32_t(INT32_MAX)) return true;
    // A process descriptor becomes readable when the process ends, whoever
    // its parent is; kernels before 5.3 have none, and then the process is
    // asked after every short pause.
    const long fd = syscall(SYS_pidfd_open, pid_t(pid), 0);
    if (fd >= 0) {
        pollfd p{int(fd), POLLIN, 0};
        int r;
        while ((r = poll(&p, 1, int(std::min<uint32_t>(ms, INT32_MAX)))) < 0 && errno == EINTR) {
        }
        close(int(fd));
        return r > 0;
    }
    if (errno == ESRCH) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!gone(pid_t(pid))) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string startProcess(const std::string& exe, const std::vector<std::string>& args) {
    const int err = spawn(exe, args, false);
    return err ? std::string(std::strerror(err)) : std::string();
}

bool shellOpen(const std::string& path) { return spawn("xdg-open", {path}, true) == 0; }

}  // namespace plat
