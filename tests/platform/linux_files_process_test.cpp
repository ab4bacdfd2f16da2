/*
 * Checks file renaming, removal and link resolution, and then process start, lookup and waiting,
 * against the real file system and /proc. The tests that need files build a TempDir, take paths
 * from its file() helper and read results back with contentOf. Rename, remove and start answer
 * with an error text, where empty means success. What another process does is polled for a bounded
 * time, since it may finish after the call that started it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// The process id in the name keeps parallel runs apart, but two TempDirs alive at once in one
// process would share, and wipe, the same folder.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("pelmar-lnx-" + std::to_string(getpid()));
    TempDir() {
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const char* name, const char* content = nullptr) const {
        const fs::path p = path / name;
        // Null content gives just the path, with no file made; an empty string would create an
        // empty file. The temporary stream closes at the end of the statement, so the content is
        // on disk before the path is returned.
        if (content) std::ofstream(p) << content;
        return p.string();
    }
};

std::string contentOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Children of this process that have ended but were never waited for.
int zombieChildren() {
    int n = 0;
    const std::string me = std::to_string(getpid());
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string line;
        // Entries that are not processes, and processes that ended since the listing, have no
        // readable stat and are skipped.
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid: the command may hold spaces and brackets.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        // For "42 (a) b) Z 7" the last bracket leaves " Z 7", so state is Z and ppid is 7.
        std::istringstream rest(line.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (state == "Z" && ppid == me) ++n;
    }
    return n;
}

}  // namespace

TEST(PosixFiles, RenameRefusesAnythingAtTheTarget) {
    TempDir d;
    const std::string from = d.file("from", "new"), to = d.file("to", "old");
    EXPECT_FALSE(plat::renameFile(from, to).empty());
    EXPECT_EQ(contentOf(to), "old");
    EXPECT_EQ(contentOf(from), "new");
    const std::string folder = (d.path / "folder").string();
    fs::create_directory(folder);
    EXPECT_FALSE(plat::renameFile(from, folder).empty());

    const std::string free = d.file("free");
    EXPECT_EQ(plat::renameFile(from, free), "");
    EXPECT_EQ(contentOf(free), "new");
    EXPECT_FALSE(fs::exists(from));
    EXPECT_FALSE(plat::renameFile(from, d.file("again")).empty());  // nothing to move
}

TEST(PosixFiles, RemoveAndRealPath) {
    TempDir d;
    const std::string f = d.file("f", "x");
    EXPECT_EQ(plat::removeFile(f), "");
    EXPECT_FALSE(fs::exists(f));
    EXPECT_EQ(plat::removeFile(f), "");  // nothing there is success
    EXPECT_EQ(plat::removeFile(d.file("f") + "/under-a-file"), "");
    fs::create_directory(d.path / "dir");
    EXPECT_FALSE(plat::removeFile((d.path / "dir").string()).empty());

    const std::string target = d.file("target", "t");
    fs::create_symlink(target, d.path / "link");
    std::string err;
    // Compared with the canonical target, because the temporary folder may itself be reached
    // through a link.
    EXPECT_EQ(plat::realPath((d.path / "link").string(), err), fs::canonical(target).string());
    EXPECT_EQ(err, "");
    EXPECT_EQ(plat::realPath((d.path / "missing").string(), err), "");
    EXPECT_FALSE(err.empty());
}

TEST(LinuxProcess, OwnProcessAndWaiting) {
    EXPECT_EQ(plat::currentProcessId(), uint32_t(getpid()));
    EXPECT_EQ(plat::processImagePath(plat::currentProcessId()), fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(plat::processImagePath(0), "");
    EXPECT_FALSE(plat::waitProcessEnd(plat::currentProcessId(), 30));
    // The number lies far above the highest process id Linux hands out, so no live process can
    // have it.
    EXPECT_TRUE(plat::waitProcessEnd(0x7FFFFFF0, 1000));  // no such process
}

TEST(LinuxProcess, StartsWithArgumentsAsTheyAreAndLeavesNoZombie) {
    TempDir d;
    const std::string out = d.file("out");
    // The argument would run a command if any shell parsed it.
    const std::string arg = "a b; echo $HOME `id` \"q\"";
    // With sh -c, the argument after the script becomes $0, so arg is $1 and out is $2.
    EXPECT_EQ(plat::startProcess("/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", arg, out}), "");
    for (int i = 0; i < 200 && contentOf(out) != arg; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(contentOf(out), arg);

    // An ended child stays a zombie until it is waited for, so a brief non-zero count is tolerated
    // for about two seconds.
    int zombies = 0;
    for (int i = 0; i < 200 && (zombies = zombieChildren()) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(zombies, 0);

    EXPECT_FALSE(plat::startProcess(d.file("no-such-program"), {}).empty());
}
