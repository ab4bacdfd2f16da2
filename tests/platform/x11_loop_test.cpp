// The X11 platform's event loop, timers, posting, signals, the display
// going away and the single-instance socket.
#include "x11_support.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using namespace x11test;
namespace fs = std::filesystem;

// ---- Loop, timers, posting ----

TEST_F(X11, TimersFireAtTheirPeriodUntilKilledAndSkipWhatAStallMissed) {
    const plat::Window w = layered("Pelmar timers", {0, 0}, 1, 1);
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> fast, slow;
    plat::setTimer(w, 1, 20);
    plat::setTimer(w, 2, 400);
    ASSERT_TRUE(runWithin(3000, [&](plat::Event& e) -> plat::Reply {
        if (e.type != EventType::Timer || e.window != w) return std::nullopt;
        if (e.timer == 1) {
            fast.push_back(Clock::now());
            if (fast.size() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (fast.size() == 4) plat::killTimer(w, 1);
        } else if (e.timer == 2) {
            slow.push_back(Clock::now());
            if (slow.size() == 2) plat::quit(0);
        }
        return 0;
    }));
    ASSERT_EQ(fast.size(), 4u) << "a killed timer fires no more";
    // After the stall one late firing, then the period again: no burst.
    EXPECT_GE(fast[2] - fast[1], std::chrono::milliseconds(15));
    EXPECT_GE(fast[3] - fast[2], std::chrono::milliseconds(15));
    EXPECT_GE(slow[1] - slow[0], std::chrono::milliseconds(390));
    plat::destroyWindow(w);
}

TEST_F(X11, PostsFromOtherThreadsArriveInOrderThroughTheLoop) {
    std::vector<std::pair<uint32_t, uintptr_t>> got;
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (uint32_t i = 1; i <= 3; ++i) plat::postToMain(0x400 + i, i * 10);
    });
    EXPECT_TRUE(runWithin(2000, [&](plat::Event& e) -> plat::Reply {
        if (e.type != EventType::Posted) return std::nullopt;
        got.emplace_back(e.message, e.param);
        if (got.size() == 3) plat::quit(0);
        return 0;
    }));
    poster.join();
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uintptr_t>>{{0x401, 10}, {0x402, 20}, {0x403, 30}}));
}

TEST_F(X11, AQuitBeforeTheLoopEndsItAtOnceAndOnlyThatLoop) {
    plat::quit(7);
    EXPECT_EQ(plat::runLoop(), 7);
    bool posted = false;
    plat::postToMain(1, 2);
    EXPECT_TRUE(runWithin(2000, [&](plat::Event& e) -> plat::Reply {
        if (e.type != EventType::Posted) return std::nullopt;
        posted = true;
        plat::quit(0);
        return 0;
    })) << "the next loop runs";
    EXPECT_TRUE(posted);
}

TEST_F(X11, RegisteredMessagesAreTheSameForEveryProcess) {
    const uint32_t id = plat::registerMessage("PelmarShowSettings");
    EXPECT_NE(id, 0u);
    EXPECT_EQ(id, plat::registerMessage("PelmarShowSettings"));
    EXPECT_EQ(id, uint32_t(XInternAtom(probe(), "PelmarShowSettings", True)));
    EXPECT_NE(id, plat::registerMessage("TaskbarCreated"));
}

TEST_F(X11, SigtermEndsTheLoopThroughSessionEnding) {
    int ending = 0;
    std::thread killer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(getpid(), SIGTERM);
    });
    const bool ended = runWithin(2000, [&](plat::Event& e) -> plat::Reply {
        if (e.type != EventType::SessionEnding) return std::nullopt;
        ++ending;
        return 1;  // the session may end: the loop quits by itself
    });
    killer.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(ending, 1);
}

// ---- Single instance ----

TEST_F(X11, SecondInstanceIsRefusedAndSignalsTheFirstByTitle) {
    const fs::path dir = fs::temp_directory_path() / ("pelmar-x11-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ASSERT_TRUE(plat::acquireInstanceLock("Local\\Pelmar Test/Lock"));
    EXPECT_TRUE(fs::exists(dir / "LocalPelmarTestLock.sock")) << "only [A-Za-z0-9_-] of the name";

    const plat::Window main = layered("Pelmar instance main", {0, 0}, 1, 1);
    const uint32_t msg = plat::registerMessage("PelmarShowSettings");
    // The second start: another process, so the lock is really another holder's.
    const pid_t child = fork();
    if (child == 0) {
        int code = 0;
        if (plat::acquireInstanceLock("Local\\Pelmar Test/Lock")) code |= 1;
        if (plat::postToInstance("No such title", msg)) code |= 2;
        if (!plat::postToInstance("Pelmar instance main", msg)) code |= 4;
        _exit(code);
    }
    ASSERT_GT(child, 0);
    std::vector<std::pair<plat::Window, uint32_t>> got;
    EXPECT_TRUE(runWithin(3000, [&](plat::Event& e) -> plat::Reply {
        if (e.type != EventType::Registered) return std::nullopt;
        got.emplace_back(e.window, e.message);
        plat::quit(0);
        return 0;
    }));
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: lock taken twice, 2: unknown title accepted, 4: signal refused";
    EXPECT_EQ(got, (std::vector<std::pair<plat::Window, uint32_t>>{{main, msg}}));
    plat::destroyWindow(main);
}


// Starts an X server of the child's own on the first display number free;
// its display name, empty when it did not come up. The server is handed
// no descriptor of ours but the one it reports its number on: it must not
// hold the death test's status pipe open after the child is gone, or the
// parent would wait for it for ever.
std::string startPrivateServer(pid_t& pid) {
    int ready[2];
    if (pipe(ready) != 0) return {};
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // nor outlive a child the alarm ends
        dup2(ready[1], 3);
        for (int fd = 4; fd < 1024; ++fd) close(fd);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    // The number comes once the server listens.
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    while (pid > 0 && poll(&p, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    return c == '\n' && !number.empty() ? ":" + number : std::string();
}

// The whole life of a program whose display goes away, in a process of its
// own: the loop must end through SessionEnding (where the layout is saved)
// instead of Xlib ending the process, and every call after it must do
// nothing harmful.
void outliveTheDisplay() {
    alarm(20);  // a loop that never ends fails instead of hanging
    pid_t server = 0;
    const std::string name = startPrivateServer(server);
    // Whatever way this ends, the server goes with it (SIGTERM: it clears
    // its lock and socket).
    auto fail = [&](int code) {
        if (server > 0) kill(server, SIGTERM);
        _exit(code);
    };
    if (name.empty()) fail(3);
    setenv("DISPLAY", name.c_str(), 1);
    const plat::Window w = layered("Pelmar display test", {10, 10}, 20, 20);
    if (!w) fail(4);
    plat::showWindow(w);
    plat::Surface s;
    const std::vector<uint8_t> img(20 * 20 * 4, 255);
    int ticks = 0, ending = 0;
    plat::setEventHandler([&](plat::Event& e) -> plat::Reply {
        if (e.type == EventType::SessionEnding) {
            ++ending;
            std::fprintf(stderr, "session ending\n");
            return 1;
        }
        if (e.type != EventType::Timer) return std::nullopt;
        if (++ticks == 2) kill(server, SIGTERM);
        plat::present(w, s, img.data(), 20, 20, ticks % 2 ? 255 : 128, nullptr);
        plat::moveWindow(w, {ticks, ticks});
        return 0;
    });
    plat::setTimer(w, 1, 30);
    plat::runLoop();
    waitpid(server, nullptr, 0);
    server = 0;
    plat::present(w, s, img.data(), 20, 20, 255, nullptr);
    plat::freeSurface(s);
    plat::destroyWindow(w);
    const bool quiet = plat::showMenu(w, {plat::MenuItem{1, "x"}}, {0, 0}) == 0 && plat::monitors().empty() &&
                       plat::registerMessage("PelmarShowSettings") == 0;
    std::fprintf(stderr, "ended after %d, calls quiet %d\n", ending, int(quiet));
    std::exit(0);
}

TEST(X11Display, ADisplayThatGoesAwayEndsTheLoopThroughSessionEnding) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    // A fresh process: this one's connection is already open.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(outliveTheDisplay(), ::testing::ExitedWithCode(0), "session ending\nended after 1, calls quiet 1");
}

}  // namespace
