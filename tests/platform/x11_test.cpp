// The X11 platform against a real X server (Xvfb): run with DISPLAY set,
// e.g. xvfb-run -a -s "-screen 0 1920x1080x24" platform_x11_tests; every
// test skips without a display. Input is made with xdotool (XTEST), and
// the server's side is read back through a connection of the test's own.
// The contract and gtest before Xlib, whose macros (None, Bool) would
// change their declarations.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/x11/menu_draw.h"
#include "platform/x11/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::EventType;
namespace fs = std::filesystem;

// An empty DISPLAY counts as no display, the same as an unset one.
bool haveDisplay() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }
// `command -v` ends with 0 when the shell finds the program. Its output is thrown away so that the
// test log stays readable.
bool haveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// The test's own connection, to look at what the server holds.
Display* probe() {
    // Opened at the first call and kept for the rest of the process. A failed open is kept too:
    // later calls return the same null without trying again, so the fixture checks this pointer
    // before a test uses it.
    static Display* dpy = XOpenDisplay(nullptr);
    return dpy;
}

// Runs the loop with the handler until it quits, or `ms` pass (a guard
// timer on a window of its own). True when the handler ended the loop.
bool runWithin(int ms, const plat::EventHandler& h) {
    // The guard has a window of its own so that its timer cannot be mistaken for one of the
    // test's, which may use the same id 1.
    plat::WindowSpec spec;
    spec.title = "guard";
    const plat::Window guard = plat::createWindow(spec);
    bool timedOut = false;
    // The wrapper sees every event first and takes out the guard's timer. It holds `h` and
    // `timedOut` by reference, so it must not stay installed once this function returns.
    plat::setEventHandler([&](plat::Event& e) -> plat::Reply {
        if (e.type == EventType::Timer && e.window == guard) {
            timedOut = true;
            // The exit code 1 goes unused, as runLoop's result is dropped below. `timedOut` is
            // what tells a timeout from a quit by the handler.
            plat::quit(1);
            return 0;
        }
        // All other events go through, whatever window they belong to, so handlers that care must
        // compare `e.window` themselves.
        return h(e);
    });
    plat::setTimer(guard, 1, uint32_t(ms));
    plat::runLoop();
    plat::destroyWindow(guard);
    // Removes the wrapper whose captured references end with this call. A test that wants a
    // handler again has to install it, or call runWithin again.
    plat::setEventHandler(nullptr);
    return !timedOut;
}

// Requests of the platform's connection reach the server on their own
// schedule. A call that waits for a reply on that connection (the pointer
// query) returns only after the server has done everything asked before.
void barrier() { plat::cursorPos(); }

// What the test reads may still lag behind a server that works on it (an
// Expose, a property a window manager would set).
template <class F, class T>
auto eventually(F read, const T& want) {
    // Reads once at once and then up to 50 times more, 10 ms apart, so a wrong value costs about
    // half a second. The last value read is returned even when it differs from `want`, so that the
    // caller's EXPECT_EQ can print it. The platform's loop does not run during the wait: what
    // needs the loop to be drawn will not turn up here.
    auto got = read();
    for (int i = 0; i < 50 && !(got == want); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got = read();
    }
    return got;
}

// Creates the window without showing it: tests that need it on the screen call showWindow, and
// each caller destroys what it gets. `ex` adds style bits to kExLayered and cannot take that bit
// away.
plat::Window layered(const std::string& title, plat::Point pos, int w, int h, uint32_t ex = 0) {
    plat::WindowSpec spec;
    spec.title = title;
    spec.exStyle = plat::kExLayered | ex;
    spec.pos = pos;
    spec.width = w;
    spec.height = h;
    return plat::createWindow(spec);
}

// The window's pixels as the server holds them, B, G, R, A bytes each.
std::vector<uint32_t> readBack(plat::Window w, int width, int height) {
    // Two connections have no common order at the server. Without the barrier the image could be
    // taken before the platform's earlier drawing requests were carried out.
    barrier();
    XSync(probe(), False);
    // The window must be mapped and the rectangle must lie within it and on the screen, or the
    // server answers XGetImage with a BadMatch error.
    XImage* img = XGetImage(probe(), ::Window(w), 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    std::vector<uint32_t> out;
    // An empty result equals no expected picture, so expectPixels tries again and then reports the
    // mismatch.
    if (!img) return out;
    // Rows from the top, each from the left: pixel (x, y) lands at index y * width + x, the order
    // in which the tests build `want`.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(uint32_t(XGetPixel(img, x, y)));
    XDestroyImage(img);
    return out;
}

// Expects the server to show `want`. A window of the opaque fall-back
// visual (a server without a 32-bit one) keeps no alpha: there the
// picture is the premultiplied colour, as if over black.
void expectPixels(plat::Window w, int width, int height, std::vector<uint32_t> want, const std::string& what = {}) {
    // The depth decides how the expectation is read. On a 24-bit window a wanted 0x80400000
    // becomes 0x00400000, because the top byte holds no alpha there.
    XWindowAttributes wa{};
    XGetWindowAttributes(probe(), ::Window(w), &wa);
    if (wa.depth != 32)
        for (uint32_t& v : want) v &= 0xFFFFFFu;
    // The picture is read afresh at each try, so drawing that arrives late still passes. `what`
    // names the case in the failure message.
    EXPECT_EQ(eventually([&] { return readBack(w, width, height); }, want), want) << what;
}

// Each part is widened before the shift, since a uint8_t would be promoted to a signed int and an
// alpha of 128 or more shifted by 24 would not fit it. Example: argb(128, 64, 0, 0) is 0x80400000.
uint32_t argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// Base of the tests that need a server. A skip in SetUp keeps the test's body from running, so
// bodies may use probe() without a null check.
class X11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay() || !probe()) GTEST_SKIP() << "no X display";
    }
};

// ---- Surfaces ----

TEST_F(X11, PresentPutsPremultipliedPixelsScaledByTheConstantAlpha) {
    // One pixel to present, the constant alpha to present it with, and the value the server should
    // then hold.
    struct Case {
        uint8_t alpha;
        uint8_t rgba[4];
        uint32_t want;  // as the 32-bit visual reads it
    };
    // Colours are given already multiplied by their alpha, and the constant alpha then scales all
    // four channels. For 128, red 200 gives (200 * 128 + 127) / 255 = 100 and alpha 255 gives 128.
    // For 51, white gives 51 in each channel.
    const Case cases[] = {
        {255, {10, 20, 30, 255}, argb(255, 10, 20, 30)},
        {255, {64, 0, 0, 128}, argb(128, 64, 0, 0)},  // premultiplied half red stays as it is
        {255, {0, 0, 0, 0}, argb(0, 0, 0, 0)},
        {128, {200, 100, 50, 255}, argb(128, 100, 50, 25)},
        {51, {255, 255, 255, 255}, argb(51, 51, 51, 51)},
    };
    const plat::Window w = layered("Pelmar surface test", {30, 40}, 3, 1);
    ASSERT_NE(w, 0u);
    plat::showWindow(w);
    // One surface serves all the cases, so each present after the first also has to replace the
    // picture of the case before.
    plat::Surface s;
    for (const Case& c : cases) {
        // The pixel under test between two opaque markers.
        const uint8_t img[12] = {1, 2, 3, 255, c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3], 4, 5, 6, 255};
        plat::present(w, s, img, 3, 1, c.alpha, nullptr);
        const uint32_t k = c.alpha;
        // Scales by k/255, rounded to the nearest whole number by adding 127 before the integer
        // division. With k = 128 the marker's 1, 2, 3 become 1, 1, 2.
        auto scaled = [&](uint32_t v) { return (v * k + 127) / 255; };
        const std::vector<uint32_t> want = {argb(uint8_t(scaled(255)), uint8_t(scaled(1)), uint8_t(scaled(2)),
                                                 uint8_t(scaled(3))),
                                            c.want,
                                            argb(uint8_t(scaled(255)), uint8_t(scaled(4)), uint8_t(scaled(5)),
                                                 uint8_t(scaled(6)))};
        expectPixels(w, 3, 1, want, "alpha " + std::to_string(c.alpha));
    }
    plat::freeSurface(s);
    plat::destroyWindow(w);
}

// Presents two frames of the same size through one surface, the second also with a new position,
// and compares both the platform's and the server's view of the result.
TEST_F(X11, PresentSendsChangedPartsAndFollowsSizeAndPlace) {
    // Created as 1 by 1 on purpose: the first present has to grow the window to the 20 by 10 of
    // its picture.
    const plat::Window w = layered("Pelmar surface resize", {100, 100}, 1, 1);
    plat::showWindow(w);
    plat::Surface s;
    // A frame, then the same frame with one pixel far from the first
    // changed: only a correct changed rectangle shows both.
    std::vector<uint8_t> img(20 * 10 * 4);
    for (size_t i = 0; i < img.size(); i += 4) img[i] = 200, img[i + 3] = 255;
    // A null position leaves the window where it is, so the rectangle keeps its corner at (100,
    // 100) and takes only the new size.
    plat::present(w, s, img.data(), 20, 10, 255, nullptr);
    EXPECT_EQ(plat::windowRect(w), (plat::IRect{100, 100, 120, 110}));
    // The green byte of the last pixel: row 9, column 19 is pixel 199, so byte 199 * 4 + 1 = 797.
    img[(9 * 20 + 19) * 4 + 1] = 77;
    const plat::Point to{300, 200};
    plat::present(w, s, img.data(), 20, 10, 255, &to);
    EXPECT_EQ(plat::windowRect(w), (plat::IRect{300, 200, 320, 210}));
    // 200 pixels are 20 * 10, all red but the last, which also has the green 77 of the second
    // frame.
    std::vector<uint32_t> want(200, argb(255, 200, 0, 0));
    want.back() = argb(255, 200, 77, 0);
    expectPixels(w, 20, 10, want);

    XWindowAttributes wa{};
    ::Window child;
    int x = 0, y = 0;
    barrier();
    XGetWindowAttributes(probe(), ::Window(w), &wa);
    // The attributes give a position relative to the parent window, which a window manager may
    // have put in between. Translating the origin to the root gives the place on the screen.
    XTranslateCoordinates(probe(), ::Window(w), DefaultRootWindow(probe()), 0, 0, &x, &y, &child);
    EXPECT_EQ((plat::IRect{x, y, x + wa.width, y + wa.height}), (plat::IRect{300, 200, 320, 210}));
    plat::freeSurface(s);
    plat::destroyWindow(w);
}

// ---- Windows ----

TEST_F(X11, StylesBecomeHintsAndTheInputShape) {
    // Changes the styles and the z-order step by step on one window. Each expectation builds on
    // the state the steps before have left, so their order matters.
    Display* d = probe();
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom skip = XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False);
    const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    // Reads the window's _NET_WM_STATE as a list of atoms. A window without the property gives an
    // empty list.
    auto states = [&](plat::Window w) {
        barrier();
        XSync(d, False);
        std::vector<Atom> out;
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        // Asks for at most 16 items. Xlib hands out 32-bit items as an array of longs, also where
        // a long has 64 bits. An Atom is an unsigned long, so the cast below reads them one for
        // one.
        if (XGetWindowProperty(d, ::Window(w), state, 0, 16, False, XA_ATOM, &type, &format, &n, &after, &data) ==
                Success &&
            data)
            out.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + n);
        if (data) XFree(data);
        return out;
    };
    auto has = [](const std::vector<Atom>& v, Atom a) { return std::find(v.begin(), v.end(), a) != v.end(); };
    // Counts the rectangles of the region that takes pointer input: 1 for a plain rectangular
    // window, 0 when clicks pass through. The count starts at -1, which matches neither.
    auto inputRects = [&](plat::Window w) {
        barrier();
        XSync(d, False);
        int count = -1, ordering = 0;
        XRectangle* r = XShapeGetRectangles(d, ::Window(w), ShapeInput, &count, &ordering);
        if (r) XFree(r);
        return count;
    };

    const Atom below = XInternAtom(d, "_NET_WM_STATE_BELOW", False);
    // Reduces the state list to the three flags under test, so that other states a window manager
    // may add do not break the comparison.
    auto flags = [&](plat::Window w) {
        const std::vector<Atom> v = states(w);
        return std::array<bool, 3>{has(v, skip), has(v, above), has(v, below)};
    };
    using F = std::array<bool, 3>;  // skip taskbar, above, below

    const plat::Window w = layered("Pelmar styles", {0, 0}, 10, 10, plat::kExToolWindow);
    EXPECT_EQ(eventually([&] { return flags(w); }, F{true, false, false}), (F{true, false, false}));
    EXPECT_EQ(eventually([&] { return inputRects(w); }, 1), 1);

    // setExStyle replaces the whole style, so the present bits are read and joined with the new
    // one. The next line checks that none was lost.
    plat::setExStyle(w, plat::exStyle(w) | plat::kExTransparent);
    EXPECT_EQ(plat::exStyle(w), plat::kExLayered | plat::kExToolWindow | plat::kExTransparent);
    EXPECT_EQ(eventually([&] { return inputRects(w); }, 0), 0) << "click-through is an empty input shape";
    plat::setExStyle(w, plat::exStyle(w) & ~uint32_t(plat::kExTransparent));
    EXPECT_EQ(eventually([&] { return inputRects(w); }, 1), 1);

    // The z-order shows in two places: the `above` hint on the server and the kExTopmost bit in
    // the platform's style. Both must follow the change.
    plat::setZOrder(w, plat::ZOrder::Topmost);
    EXPECT_EQ(eventually([&] { return flags(w); }, F{true, true, false}), (F{true, true, false}));
    EXPECT_TRUE(plat::exStyle(w) & plat::kExTopmost);
    // The tool-window state survives z-order changes.
    plat::setZOrder(w, plat::ZOrder::Bottom);
    EXPECT_EQ(eventually([&] { return flags(w); }, F{true, false, true}), (F{true, false, true}));
    EXPECT_FALSE(plat::exStyle(w) & plat::kExTopmost);
    plat::setZOrder(w, plat::ZOrder::NotTopmost);
    EXPECT_EQ(eventually([&] { return flags(w); }, F{true, false, false}), (F{true, false, false}));
    // Starts from neither above nor below, as NotTopmost has just cleared both, so the `below`
    // flag can come from this call alone.
    plat::setKeepAtBottom(w, true);
    EXPECT_EQ(eventually([&] { return flags(w); }, F{true, false, true}), (F{true, false, true}))
        << "kept at the bottom by the window manager";
    plat::destroyWindow(w);
}

TEST_F(X11, WindowsAreFoundByTitleAndClassAndMoveExactly) {
    const plat::Window owner = layered("Pelmar owner", {0, 0}, 5, 5);
    const plat::Window w = layered("Pelmar cpu", {10, 20}, 30, 40);
    EXPECT_TRUE(plat::windowExists(w));
    plat::setOwner(w, owner);
    EXPECT_EQ(plat::owner(w), owner);
    plat::showWindow(w);
    // The move keeps the size: 30 by 40 at (500, 600) ends at (530, 640), as right and bottom are
    // one past the last pixel.
    plat::moveWindow(w, {500, 600});
    EXPECT_EQ(plat::windowRect(w), (plat::IRect{500, 600, 530, 640}));

    barrier();
    char* name = nullptr;
    // XFetchName allocates the string, which has to go back through XFree. `name` starts as null
    // so that a missing title fails the comparison instead of reading a stray pointer.
    XFetchName(probe(), ::Window(w), &name);
    EXPECT_STREQ(name, "Pelmar cpu");
    if (name) XFree(name);
    XClassHint cls{};
    // An assertion, because the two strings are read and freed below and are set only when the
    // call succeeds. Each is an allocation of its own.
    ASSERT_TRUE(XGetClassHint(probe(), ::Window(w), &cls));
    EXPECT_STREQ(cls.res_name, "pelmar");
    EXPECT_STREQ(cls.res_class, "Pelmar");
    XFree(cls.res_name);
    XFree(cls.res_class);
    ::Window transient = 0;
    // The owner reaches the window manager as the transient-for hint. `transient` starts at 0, so
    // a window without the hint fails the comparison.
    XGetTransientForHint(probe(), ::Window(w), &transient);
    EXPECT_EQ(plat::Window(transient), owner);

    plat::destroyWindow(w);
    plat::destroyWindow(owner);
    // A destroyed window's handle may still be asked about: it no longer exists and its rectangle
    // is empty.
    EXPECT_FALSE(plat::windowExists(w));
    EXPECT_EQ(plat::windowRect(w), plat::IRect{});
}

// ---- Loop, timers, posting ----

TEST_F(X11, TimersFireAtTheirPeriodUntilKilledAndSkipWhatAStallMissed) {
    const plat::Window w = layered("Pelmar timers", {0, 0}, 1, 1);
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> fast, slow;
    // Both timers belong to the same window and differ by id. They are set before the loop runs
    // and fire once runWithin has started it.
    plat::setTimer(w, 1, 20);
    plat::setTimer(w, 2, 400);
    ASSERT_TRUE(runWithin(3000, [&](plat::Event& e) -> plat::Reply {
        if (e.type != EventType::Timer || e.window != w) return std::nullopt;
        if (e.timer == 1) {
            fast.push_back(Clock::now());
            // The stall covers ten periods of 20 ms. A platform that made up for them would
            // deliver a row of firings with hardly any time between them.
            if (fast.size() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // The timer is killed from within its own firing. The slow timer keeps the loop going
            // until about 800 ms, long enough for a fifth firing to show if the kill did not work.
            if (fast.size() == 4) plat::killTimer(w, 1);
        } else if (e.timer == 2) {
            slow.push_back(Clock::now());
            if (slow.size() == 2) plat::quit(0);
        }
        return 0;
    }));
    // An assertion, since the lines below index up to fast[3]. The step from the first to the
    // second firing is not checked, as it holds the stall.
    ASSERT_EQ(fast.size(), 4u) << "a killed timer fires no more";
    // After the stall one late firing, then the period again: no burst.
    EXPECT_GE(fast[2] - fast[1], std::chrono::milliseconds(15));
    EXPECT_GE(fast[3] - fast[2], std::chrono::milliseconds(15));
    // The limits lie a little under the periods, 15 for 20 and 390 for 400, to leave room for
    // jitter. There are no upper limits, as a loaded machine may be late.
    EXPECT_GE(slow[1] - slow[0], std::chrono::milliseconds(390));
    plat::destroyWindow(w);
}

TEST_F(X11, PostsFromOtherThreadsArriveInOrderThroughTheLoop) {
    std::vector<std::pair<uint32_t, uintptr_t>> got;
    std::thread poster([] {
        // The pause lets the loop start and go to sleep first, so the posts also have to wake it
        // from another thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (uint32_t i = 1; i <= 3; ++i) plat::postToMain(0x400 + i, i * 10);
    });
    EXPECT_TRUE(runWithin(2000, [&](plat::Event& e) -> plat::Reply {
        if (e.type != EventType::Posted) return std::nullopt;
        got.emplace_back(e.message, e.param);
        if (got.size() == 3) plat::quit(0);
        return 0;
    }));
    // The thread must be joined before it goes out of scope, since destroying a joinable
    // std::thread ends the program. `got` is touched on the loop's thread alone and needs no lock.
    poster.join();
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uintptr_t>>{{0x401, 10}, {0x402, 20}, {0x403, 30}}));
}

TEST_F(X11, AQuitBeforeTheLoopEndsItAtOnceAndOnlyThatLoop) {
    // The quit comes with no loop running. It is kept for the next runLoop, which returns its code
    // 7, and must then be used up so that the second loop is not ended by it.
    plat::quit(7);
    EXPECT_EQ(plat::runLoop(), 7);
    bool posted = false;
    // Posted between two loops: the message has to wait for the next one instead of being dropped.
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
    // With True the server returns an atom only if the name is already known to it. A match
    // therefore shows that the platform registered the name at the server, whose atoms are shared
    // by all its clients.
    EXPECT_EQ(id, uint32_t(XInternAtom(probe(), "PelmarShowSettings", True)));
    EXPECT_NE(id, plat::registerMessage("TaskbarCreated"));
}

TEST_F(X11, SigtermEndsTheLoopThroughSessionEnding) {
    int ending = 0;
    std::thread killer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Sent to the whole process, as a session manager or a shell would do it, so the system
        // may deliver it on either thread.
        kill(getpid(), SIGTERM);
    });
    const bool ended = runWithin(2000, [&](plat::Event& e) -> plat::Reply {
        if (e.type != EventType::SessionEnding) return std::nullopt;
        ++ending;
        return 1;  // the session may end: the loop quits by itself
    });
    killer.join();
    // The handler never calls quit, so `ended` is true only if the reply 1 to SessionEnding made
    // the loop stop before the guard's two seconds.
    EXPECT_TRUE(ended);
    EXPECT_EQ(ending, 1);
}

// ---- Single instance ----

TEST_F(X11, SecondInstanceIsRefusedAndSignalsTheFirstByTitle) {
    // The process id in the name keeps test runs going on at the same time from sharing one lock.
    const fs::path dir = fs::temp_directory_path() / ("pelmar-x11-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Set before the lock is taken, as the socket is expected in this directory. The forked child
    // inherits the setting and so looks in the same place.
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ASSERT_TRUE(plat::acquireInstanceLock("Local\\Pelmar Test/Lock"));
    EXPECT_TRUE(fs::exists(dir / "LocalPelmarTestLock.sock")) << "only [A-Za-z0-9_-] of the name";

    // The window exists before the fork, so its title can be found however soon the child asks for
    // it.
    const plat::Window main = layered("Pelmar instance main", {0, 0}, 1, 1);
    const uint32_t msg = plat::registerMessage("PelmarShowSettings");
    // The second start: another process, so the lock is really another holder's.
    const pid_t child = fork();
    if (child == 0) {
        // Each failed check sets a bit of its own, so one exit status can report several at once:
        // 5 would mean that the lock was taken twice and the signal refused.
        int code = 0;
        if (plat::acquireInstanceLock("Local\\Pelmar Test/Lock")) code |= 1;
        if (plat::postToInstance("No such title", msg)) code |= 2;
        if (!plat::postToInstance("Pelmar instance main", msg)) code |= 4;
        // Leaves without running exit handlers or flushing streams, which here are copies of the
        // parent's and would otherwise be run or written twice.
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
    // The exit status has a meaning only if the child ended by itself and not through a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: lock taken twice, 2: unknown title accepted, 4: signal refused";
    // The child names a title, and the event carries the window that has it. The pair also shows
    // that the refused title caused no message.
    EXPECT_EQ(got, (std::vector<std::pair<plat::Window, uint32_t>>{{main, msg}}));
    plat::destroyWindow(main);
}

// ---- Monitors ----

TEST_F(X11, MonitorsComeFromTheServerWithTheWorkAreaCutToEach) {
    Display* d = probe();
    const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
    std::vector<plat::Monitor> ms = plat::monitors();
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_EQ(ms[0].area, (plat::IRect{0, 0, sw, sh}));
    EXPECT_EQ(ms[0].work, ms[0].area) << "no work area set: the whole monitor";
    EXPECT_TRUE(ms[0].primary);

    // A panel of 40 pixels at the bottom, as a window manager would say.
    const Atom workarea = XInternAtom(d, "_NET_WORKAREA", False);
    // Xlib takes 32-bit property data as longs, whatever their size. The four values are x, y,
    // width and height, not the edges that IRect holds.
    long wa[4] = {0, 0, sw, sh - 40};
    XChangeProperty(d, DefaultRootWindow(d), workarea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(wa), 4);
    XSync(d, False);
    ms = plat::monitors();
    // Deleted before anything is asserted: a failed assertion leaves the test at once, and the
    // property would stay on the root window for the tests after it.
    XDeleteProperty(d, DefaultRootWindow(d), workarea);
    XSync(d, False);
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_EQ(ms[0].work, (plat::IRect{0, 0, sw, sh - 40}));

    // A rectangle 100 pixels right of the screen. It touches no monitor, so the answer depends on
    // the flag: none with false, the nearest with true.
    const plat::IRect far{sw + 100, 10, sw + 200, 20};
    EXPECT_FALSE(plat::monitorFromRect(far, false).has_value());
    ASSERT_TRUE(plat::monitorFromRect(far, true).has_value());
    EXPECT_EQ(plat::monitorFromRect(far, true)->area, ms[0].area);
    EXPECT_EQ(plat::primaryMonitor().area, ms[0].area);
    EXPECT_EQ(plat::systemDpi(), 96) << "Xft.dpi unset";
    EXPECT_FALSE(plat::fullScreenArea().has_value());
}

}  // namespace

// Starts an X server of the child's own on a display number taken from
// the process id; its display name, empty when it did not come up.
std::string startPrivateServer(pid_t& pid) {
    // Gives a number from 200 to 899, away from the low ones that ordinary displays use. Process
    // 12345 gets 200 + 445 = 645.
    const std::string number = std::to_string(200 + getpid() % 700);
    pid = fork();
    if (pid == 0) {
        execlp("Xvfb", "Xvfb", (":" + number).c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when the program could not be started. _exit keeps the copied process from
        // running on as a second test.
        _exit(127);
    }
    const fs::path socket = "/tmp/.X11-unix/X" + number;
    // The socket's file is the sign that the server has come up. It is looked for every 10 ms, for
    // about five seconds at most.
    for (int i = 0; i < 500 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(socket) ? ":" + number : std::string();
}

// The whole life of a program whose display goes away, in a process of its
// own: the loop must end through SessionEnding (where the layout is saved)
// instead of Xlib ending the process, and every call after it must do
// nothing harmful.
void outliveTheDisplay() {
    alarm(20);  // a loop that never ends fails instead of hanging
    pid_t server = 0;
    const std::string name = startPrivateServer(server);
    // The codes 3 and 4 mark a setup that failed. Both differ from the 0 the test expects, so
    // neither passes for a success.
    if (name.empty()) _exit(3);
    // Must come before the first platform call, which would otherwise connect to the display the
    // tests were started with.
    setenv("DISPLAY", name.c_str(), 1);
    const plat::Window w = layered("Pelmar display test", {10, 10}, 20, 20);
    if (!w) _exit(4);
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
        // The server is killed in the middle of a handler, so the present and the move right below
        // already run against a display that is going away, before the loop has had a chance to
        // notice.
        if (++ticks == 2) kill(server, SIGKILL);
        // The alpha changes with every tick, 255 on odd ones and 128 on even ones, so each present
        // has changed pixels to send.
        plat::present(w, s, img.data(), 20, 20, ticks % 2 ? 255 : 128, nullptr);
        plat::moveWindow(w, {ticks, ticks});
        return 0;
    });
    plat::setTimer(w, 1, 30);
    plat::runLoop();
    waitpid(server, nullptr, 0);
    // From here on the calls are made with handles from the lost display. Presenting, freeing and
    // destroying have no result to check: it is enough that the process lives to print its last
    // line.
    plat::present(w, s, img.data(), 20, 20, 255, nullptr);
    plat::freeSurface(s);
    plat::destroyWindow(w);
    // Each call has a plain "nothing" to return: no item chosen, no monitors, no message id.
    const bool quiet = plat::showMenu(w, {plat::MenuItem{1, "x"}}, {0, 0}) == 0 && plat::monitors().empty() &&
                       plat::registerMessage("PelmarShowSettings") == 0;
    // The death test matches this text, so a change of wording has to be made there too. `ending`
    // must be 1: SessionEnding neither missed nor repeated.
    std::fprintf(stderr, "ended after %d, calls quiet %d\n", ending, int(quiet));
    std::exit(0);
}

// Does not use the X11 fixture, as it brings its own server and needs no DISPLAY.
TEST(X11Display, ADisplayThatGoesAwayEndsTheLoopThroughSessionEnding) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    // A fresh process: this one's connection is already open.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In this style gtest starts the test program again and runs the statement there. The exit
    // code shows that Xlib did not end the process, and the pattern on stderr that SessionEnding
    // came before the loop's end.
    EXPECT_EXIT(outliveTheDisplay(), ::testing::ExitedWithCode(0), "session ending\nended after 1, calls quiet 1");
}

TEST(X11Resources, XftDpiIsReadFromTheResourceText) {
    // The resource text as the server would hold it, and the DPI expected from it. 0 stands for
    // "not set".
    struct Case {
        const char* text;
        double want;
    };
    const Case cases[] = {
        {"Xft.dpi:\t144\n", 144},
        {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
        {"Xft.dpi: 96.5", 96.5},  // the last line without its newline
        {"Xft.antialias:\t1\n", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t-3\n", 0},
        {"", 0},
        {nullptr, 0},
    };
    // Comparing doubles exactly is fine here, as 96.5 and the whole numbers have exact binary
    // forms. The null text is replaced in the message.
    for (const Case& c : cases) EXPECT_EQ(plat::x11::parseXftDpi(c.text), c.want) << (c.text ? c.text : "null");
}

TEST_F(X11, TwoMonitorsEachGetTheirPartOfTheWorkArea) {
    Display* d = probe();
    const ::Window root = DefaultRootWindow(d);
    const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
    // The screen split in two monitors, the right one primary, and a panel
    // along the bottom of both. The left one takes the server's output, so
    // that the output's own whole-screen monitor gives way.
    XRRScreenResources* res = XRRGetScreenResources(d, root);
    ASSERT_TRUE(res && res->noutput > 0);
    // Copied out because the list it stands in is freed on the next line.
    const RROutput output = res->outputs[0];
    XRRFreeScreenResources(res);
    const Atom names[2] = {XInternAtom(d, "PELMAR-LEFT", False), XInternAtom(d, "PELMAR-RIGHT", False)};
    for (int i = 0; i < 2; ++i) {
        // The second argument is the number of outputs to make room for: one on the left, none on
        // the right, so `outputs[0]` may be written for the left one only.
        XRRMonitorInfo* m = XRRAllocateMonitor(d, i == 0 ? 1 : 0);
        if (i == 0) m->outputs[0] = output;
        m->name = names[i];
        m->primary = i == 1;
        // Evaluated as (i * sw) / 2. On a screen 1920 wide the monitors start at 0 and 960, each
        // 960 wide. The width must be even, or the right one would end a pixel short of the
        // screen.
        m->x = i * sw / 2;
        m->y = 0;
        m->width = sw / 2;
        m->height = sh;
        m->mwidth = m->mheight = 300;
        XRRSetMonitor(d, root, m);
        XRRFreeMonitors(m);
    }
    const Atom workarea = XInternAtom(d, "_NET_WORKAREA", False);
    long wa[4] = {0, 0, sw, sh - 30};
    XChangeProperty(d, root, workarea, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(wa), 4);
    XSync(d, False);

    std::vector<plat::Monitor> ms = plat::monitors();
    const plat::IRect left{0, 0, sw / 2, sh}, right{sw / 2, 0, sw, sh};
    // The order in which the platform lists the monitors is not part of the expectation, so they
    // are looked up by area. The pointer leads into `ms` and holds as long as that is not changed.
    auto named = [&](const plat::IRect& area) -> const plat::Monitor* {
        for (const plat::Monitor& m : ms)
            if (m.area == area) return &m;
        return nullptr;
    };
    ASSERT_EQ(ms.size(), 2u);
    ASSERT_TRUE(named(left) && named(right));
    // One work area is set for the whole screen, and each monitor must get the part of it that
    // lies within its own area: both lose the 30 rows at the bottom.
    EXPECT_EQ(named(left)->work, (plat::IRect{0, 0, sw / 2, sh - 30}));
    EXPECT_EQ(named(right)->work, (plat::IRect{sw / 2, 0, sw, sh - 30}));
    EXPECT_TRUE(named(right)->primary);
    EXPECT_EQ(plat::primaryMonitor().area, right);
    // The monitor with the larger share of the rectangle.
    EXPECT_EQ(plat::monitorFromRect({sw / 2 - 10, 5, sw / 2 + 30, 25}, false)->area, right);
    EXPECT_EQ(plat::monitorFromRect({sw / 2 - 30, 5, sw / 2 + 10, 25}, false)->area, left);
    EXPECT_EQ(plat::monitorFromRect({-500, 5, -400, 25}, true)->area, left) << "the nearest";

    // The monitors stay on the server after the test unless they are deleted, and the test that
    // expects a single monitor would then find two.
    for (Atom n : names) XRRDeleteMonitor(d, root, n);
    XDeleteProperty(d, root, workarea);
    XSync(d, False);
}

// Goes through the conditions one at a time: active but not declared full-screen, declared,
// declared but too small, and last a window of the platform's own that meets them all.
TEST_F(X11, FullScreenIsAnotherProgramsActiveFullScreenWindow) {
    Display* d = probe();
    const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
    const ::Window root = DefaultRootWindow(d);
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    long fullscreen = long(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
    // Plays the window manager's part by naming the active window on the root. The sync makes sure
    // the server has it before the platform asks over its other connection.
    auto setActive = [&](::Window w) {
        long v = long(w);
        XChangeProperty(d, root, active, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&v), 1);
        XSync(d, False);
    };
    // Created through the probe's connection, so to the platform it is the window of another
    // program.
    const ::Window film = XCreateSimpleWindow(d, root, 0, 0, unsigned(sw), unsigned(sh), 0, 0, 0);
    XMapWindow(d, film);
    setActive(film);
    EXPECT_FALSE(plat::fullScreenArea().has_value()) << "covering the screen is not enough: it must say so";

    XChangeProperty(d, film, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&fullscreen), 1);
    XSync(d, False);
    EXPECT_EQ(plat::fullScreenArea(), (std::optional<plat::IRect>{plat::IRect{0, 0, sw, sh}}));

    // The window keeps its full-screen state and stays active. Only its width changes, so the lost
    // coverage alone must turn the answer.
    XResizeWindow(d, film, unsigned(sw / 2), unsigned(sh));
    XSync(d, False);
    EXPECT_FALSE(plat::fullScreenArea().has_value()) << "a full-screen window that covers no monitor";

    const plat::Window own = layered("Pelmar own", {0, 0}, sw, sh);
    plat::showWindow(own);
    XChangeProperty(d, ::Window(own), state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&fullscreen), 1);
    setActive(::Window(own));
    EXPECT_FALSE(plat::fullScreenArea().has_value()) << "the program's own windows never count";

    // The root window outlives the test, so the property is removed before the window it could
    // name is gone.
    XDeleteProperty(d, root, active);
    XDestroyWindow(d, film);
    XSync(d, False);
    plat::destroyWindow(own);
}

// ---- Input (made with xdotool) ----

namespace input {

// One event as the input tests compare it. What `x` and `y` mean depends on the event: the clicks
// test puts the wheel's amount into `x`. gtest finds PrintTo by itself and uses it in failure
// messages.
struct Seen {
    EventType type;
    plat::Window window;
    int32_t x, y;
    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& s, std::ostream* os) {
        *os << "{type " << int(s.type) << ", window " << s.window << ", " << s.x << ", " << s.y << "}";
    }
};

// Runs xdotool with the arguments after a short pause, in a thread, while
// the caller's loop runs.
std::thread xdotool(const std::string& args) {
    // The caller must join the thread it gets. The arguments are copied into it, so a temporary
    // string may be passed.
    return std::thread([args] {
        // Gives the caller time to enter its loop, so that the input arrives while events are
        // being handled.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        [[maybe_unused]] int r = std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
    });
}

// A shown layered window with an opaque picture.
plat::Window shownWindow(const std::string& title, plat::IRect r, plat::Surface& s) {
    // Right and bottom are exclusive: {200, 200, 300, 280} makes a window of 100 by 80. The
    // surface stays the caller's to free, as the window is to destroy.
    const plat::Window w = layered(title, {r.left, r.top}, r.width(), r.height());
    plat::showWindow(w);
    std::vector<uint8_t> img(size_t(r.width()) * size_t(r.height()) * 4, 255);
    plat::present(w, s, img.data(), r.width(), r.height(), 255, nullptr);
    return w;
}

}  // namespace input

class X11Input : public X11 {
protected:
    void SetUp() override {
        X11::SetUp();
        // The base's GTEST_SKIP leaves only the base's SetUp, so this one goes on after it and has
        // to ask IsSkipped itself before adding its own reason.
        if (!IsSkipped() && !haveXdotool()) GTEST_SKIP() << "no xdotool";
    }
};

TEST_F(X11Input, ClicksDoubleClicksRightClicksAndTheWheel) {
    using input::Seen;
    plat::Surface s;
    const plat::Window w = input::shownWindow("Pelmar clicks", {200, 200, 300, 280}, s);
    std::vector<Seen> seen;
    bool hitFirst = false;
    // The pause of 0.7 s keeps the first click from pairing with the next two, which come 80 ms
    // apart and so form a double click. Buttons 4 and 5 are the wheel, up and down.
    std::thread t = input::xdotool(
        "mousemove 220 230 click 1 sleep 0.7 click --repeat 2 --delay 80 1 click 3 click 4 click 5");
    EXPECT_TRUE(runWithin(5000, [&](plat::Event& e) -> plat::Reply {
        if (e.window != w) return std::nullopt;
        // Written at each HitTest until the first event is recorded, so it holds the last question
        // asked before the first press. A HitTest caused by the pointer's arrival does no harm.
        if (e.type == EventType::HitTest && seen.empty()) hitFirst = e.x == 220 && e.y == 230;
        if (e.type == EventType::MouseMove || e.type == EventType::SetCursor || e.type == EventType::HitTest)
            return std::nullopt;
        // For the wheel the amount takes the place of x. y is kept as it comes, which for the
        // wheel is the screen's 230 and not the window's 30.
        seen.push_back({e.type, e.window, e.type == EventType::Wheel ? e.wheel : e.x, e.y});
        // The turn downwards is the last step of the script, so the loop ends once everything has
        // been seen.
        if (e.type == EventType::Wheel && e.wheel < 0) plat::quit(0);
        return 0;
    }));
    t.join();
    EXPECT_TRUE(hitFirst) << "a press asks HitTest first, with screen coordinates";
    // The window starts at (200, 200), so the pointer at (220, 230) is (20, 30) within it. The
    // second press of the pair arrives as DoubleClick in place of MouseDown, and the right button
    // reports its release alone.
    const std::vector<Seen> want = {
        {EventType::MouseDown, w, 20, 30},   {EventType::MouseUp, w, 20, 30},
        {EventType::MouseDown, w, 20, 30},   {EventType::MouseUp, w, 20, 30},
        {EventType::DoubleClick, w, 20, 30}, {EventType::MouseUp, w, 20, 30},
        {EventType::RightUp, w, 20, 30},     {EventType::Wheel, w, 120, 230},
        {EventType::Wheel, w, -120, 230},
    };
    EXPECT_EQ(seen, want);
    plat::freeSurface(s);
    plat::destroyWindow(w);
}

TEST_F(X11Input, CaptionPressMovesTheWindowWhereMovingPutsIt) {
    plat::Surface s;
    const plat::Window w = input::shownWindow("Pelmar caption", {400, 300, 500, 350}, s);
    std::vector<EventType> seen;
    plat::IRect lastProposed;
    std::thread t = input::xdotool("mousemove 410 305 mousedown 1 mousemove 450 320 sleep 0.1 mousemove 500 340 "
                                   "sleep 0.1 mouseup 1");
    EXPECT_TRUE(runWithin(5000, [&](plat::Event& e) -> plat::Reply {
        if (e.window != w) return std::nullopt;
        switch (e.type) {
        // The rows above 320 act as a title bar. The press at y = 305 lies in them, which makes it
        // start a move instead of a click.
        case EventType::HitTest: return e.y < 320 ? plat::kHitCaption : plat::kHitClient;
        case EventType::Moving:
            // Kept before the handler changes it, to show that each proposal follows the pointer
            // and not the row the window was snapped to.
            lastProposed = e.rect;
            // Snap to a row the handler likes.
            e.rect = {e.rect.left, 500, e.rect.right, 550};
            break;
        case EventType::MoveEnded: plat::quit(0); break;
        case EventType::MouseMove:
        case EventType::SetCursor: return std::nullopt;
        default: break;
        }
        // Repeats in a row are stored once, since how many Moving events arrive depends on timing.
        // MoveEnded is recorded too: its `break` leaves the switch, not the handler.
        if (seen.empty() || seen.back() != e.type) seen.push_back(e.type);
        return std::nullopt;
    }));
    t.join();
    EXPECT_EQ(seen, (std::vector<EventType>{EventType::NonClientDown, EventType::Moving, EventType::MoveEnded}));
    // The press at (410, 305) grips the window 10 right of and 5 below its corner. With the
    // pointer at (500, 340) the corner belongs at (490, 335), and the size stays 100 by 50.
    EXPECT_EQ(lastProposed, (plat::IRect{490, 335, 590, 385}));
    // The left edge comes from the pointer and the rows from the handler's change to the event,
    // which decides where the window goes.
    EXPECT_EQ(plat::windowRect(w), (plat::IRect{490, 500, 590, 550}));
    plat::freeSurface(s);
    plat::destroyWindow(w);
}

TEST_F(X11Input, CaptureTakesThePointerAndItsReleaseIsReported) {
    using input::Seen;
    plat::Surface sa, sb;
    const plat::Window a = input::shownWindow("Pelmar capture a", {100, 600, 150, 650}, sa);
    const plat::Window b = input::shownWindow("Pelmar capture b", {300, 600, 350, 650}, sb);
    std::vector<Seen> seen;
    std::thread t = input::xdotool("mousemove 110 610 mousedown 1 mousemove 310 620 sleep 0.1 mouseup 1");
    EXPECT_TRUE(runWithin(5000, [&](plat::Event& e) -> plat::Reply {
        if (e.window != a && e.window != b) return std::nullopt;
        if (e.type == EventType::HitTest || e.type == EventType::SetCursor) return std::nullopt;
        // Moves before the press are not this test's business.
        if (e.type == EventType::MouseMove && plat::captureWindow() == 0) return std::nullopt;
        seen.push_back({e.type, e.window, e.x, e.y});
        // The capture is taken on the press, so the move and the release that follow over the
        // other window still belong to this one.
        if (e.type == EventType::MouseDown) plat::setCapture(e.window);
        // CaptureLost arrives inside this call, as on Windows.
        if (e.type == EventType::MouseUp) plat::releaseCapture();
        if (e.type == EventType::CaptureLost) plat::quit(0);
        return 0;
    }));
    t.join();
    // Window a starts at (100, 600), so the pointer at (310, 620) is (210, 20) for it, beyond its
    // 50 by 50. CaptureLost carries no position.
    const std::vector<Seen> want = {
        {EventType::MouseDown, a, 10, 10},
        {EventType::MouseMove, a, 210, 20},  // over b, but in a's coordinates
        {EventType::MouseUp, a, 210, 20},
        {EventType::CaptureLost, a, 0, 0},
    };
    EXPECT_EQ(seen, want);
    EXPECT_EQ(plat::captureWindow(), 0u);
    plat::freeSurface(sa);
    plat::freeSurface(sb);
    plat::destroyWindow(a);
    plat::destroyWindow(b);
}

TEST_F(X11Input, LeaveIsReportedOncePerTracking) {
    plat::Surface s;
    const plat::Window w = input::shownWindow("Pelmar leave", {800, 100, 850, 150}, s);
    int leaves = 0;
    bool armed = false;
    // All the moves first: their events wait in the queue for the loop, in
    // order, however slowly the machine runs.
    input::xdotool("mousemove 810 110 sleep 0.1 mousemove 900 200 sleep 0.1 mousemove 810 110 sleep 0.1 "
                   "mousemove 900 200 sleep 0.1 mousemove 10 10")
        .join();
    // The handler never quits, so the guard's timeout is the normal end here and the result is not
    // looked at.
    runWithin(500, [&](plat::Event& e) -> plat::Reply {
        if (e.window != w) return std::nullopt;
        // Tracking is asked for once, on the first entry. The pointer enters and leaves twice, so
        // a second leave would mean that tracking had not ended with the first.
        if (e.type == EventType::MouseMove && !armed) {
            plat::trackMouseLeave(w);
            armed = true;
        }
        if (e.type == EventType::MouseLeave) ++leaves;
        return std::nullopt;
    });
    EXPECT_EQ(leaves, 1);
    plat::freeSurface(s);
    plat::destroyWindow(w);
}

TEST_F(X11Input, KeysArriveAsVirtualKeyCodesWithModifiers) {
    plat::Surface s;
    const plat::Window w = input::shownWindow("Pelmar keys", {900, 300, 950, 350}, s);
    // Keys go to the focused window, so it must have the focus before xdotool types.
    plat::activateWindow(w);
    std::vector<std::pair<int32_t, uint32_t>> keys;
    std::thread t = input::xdotool("key Escape shift+a 5 F2");
    EXPECT_TRUE(runWithin(5000, [&](plat::Event& e) -> plat::Reply {
        if (e.window != w || e.type != EventType::KeyDown) return std::nullopt;
        // The Shift key sends a KeyDown of its own before the letter's. It is left out so that the
        // four keys of the script are what is counted.
        if (e.key == plat::kKeyShift) return 0;
        keys.emplace_back(e.key, e.mods);
        if (keys.size() == 4) plat::quit(0);
        return 0;
    }));
    t.join();
    // Listed in the script's order. The letter arrives as its key 'A' with the modifier beside it,
    // while the digit after it shows that Shift is no longer reported once released.
    EXPECT_EQ(keys, (std::vector<std::pair<int32_t, uint32_t>>{
                        {0x1B, 0}, {'A', plat::kModShift}, {'5', 0}, {0x71, 0}}));
    plat::freeSurface(s);
    plat::destroyWindow(w);
}

TEST_F(X11Input, MenuReturnsTheChosenItemOrZero) {
    using plat::MenuItem;
    // The positions matter below: 1 is a separator, 2 is disabled and 4 opens the sub-menu. The
    // chosen id is the result and 0 means none, so the items that can be chosen have other ids.
    std::vector<MenuItem> items(5);
    items[0].id = 11, items[0].text = "Edit layout";
    items[1].separator = true;
    items[2].id = 12, items[2].text = "Disabled", items[2].disabled = true;
    items[3].id = 13, items[3].text = "Locked", items[3].checked = true;
    items[4].text = "Layer";
    items[4].sub.resize(2);
    items[4].sub[0].id = 21, items[4].sub[0].text = "Desktop";
    items[4].sub[1].id = 22, items[4].sub[1].text = "Top";

    const plat::Point at{700, 400};
    const double scale = plat::systemDpi() / 96;
    // The layout comes from the platform's own function, so the script's clicks follow the row
    // heights instead of repeating them here.
    const plat::x11::MenuLayout root = plat::x11::layoutMenu(items, scale);
    const plat::x11::MenuLayout sub = plat::x11::layoutMenu(items[4].sub, scale);
    // Gives the "x y" text xdotool wants: 20 pixels in from the menu's left edge, halfway down row
    // `i`. Row positions are relative to the menu's top, which is added.
    auto centre = [](const plat::x11::MenuLayout& l, int origin, int top, size_t i) {
        return std::to_string(origin + 20) + " " + std::to_string(top + (l.rows[i].top + l.rows[i].bottom) / 2);
    };
    // This and the next line have to agree with where showMenu opens a sub-menu: two pixels over
    // the parent's right edge and slightly above the row. If that placement changes, the sub-menu
    // case clicks elsewhere.
    const int subLeft = at.x + root.width - 2;
    const int subTop = at.y + root.rows[4].top - int(4 * scale);
    struct Case {
        std::string what, script;
        uint32_t want;
    };
    // In the disabled case the menu must survive the first click, and the one at (50, 50) then
    // closes it with 0. For the keys, the first Down reaches item 0 and the second passes the
    // separator and the disabled item to item 3, id 13.
    const Case cases[] = {
        {"a click on an item", "mousemove " + centre(root, at.x, at.y, 3) + " click 1", 13},
        {"the right button chooses too", "mousemove " + centre(root, at.x, at.y, 0) + " click 3", 11},
        {"a disabled item, then outside", "mousemove " + centre(root, at.x, at.y, 2) +
                                              " click 1 sleep 0.2 mousemove 50 50 click 1", 0},
        {"an item of the sub-menu", "mousemove " + centre(root, at.x, at.y, 4) + " sleep 0.2 mousemove " +
                                        centre(sub, subLeft, subTop, 1) + " click 1", 22},
        {"Escape", "key Escape", 0},
        {"down twice skips the disabled item, Return", "key Down Down Return", 13},
    };
    const plat::Window owner = layered("Pelmar menu owner", {0, 0}, 1, 1);
    for (const Case& c : cases) {
        std::thread t = input::xdotool(c.script);
        // showMenu returns only when the menu has closed, so the input has to come from the other
        // thread. Joining it before the next case keeps two scripts from moving the pointer at
        // once.
        EXPECT_EQ(plat::showMenu(owner, items, at), c.want) << c.what;
        t.join();
    }
    plat::destroyWindow(owner);
}

// ---- Tray ----

TEST_F(X11, TrayIconDocksWithATrayAndReportsClicks) {
    std::vector<uint8_t> px(2 * 2 * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 200, px[i + 3] = 255;
    const plat::Icon icon = plat::makeIcon(px.data(), 2, 2);
    const plat::Window main = layered("Pelmar tray owner", {0, 0}, 1, 1);
    // Has to come before the test takes the tray's selection below: with no owner there is no tray
    // to dock with.
    EXPECT_FALSE(plat::trayAdd(main, icon, "Pelmar")) << "no tray: nothing to add to";

    // A tray of the test's own, asking for the 32-bit visual.
    Display* d = probe();
    const ::Window root = DefaultRootWindow(d);
    const ::Window manager = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    XVisualInfo vi{};
    // Decides both the visual the tray asks for and the pixels expected later. Without a match
    // `vi` stays zero and `visual` goes unused.
    const bool argbServer = XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &vi);
    long visual = long(vi.visualid);
    if (argbServer)
        XChangeProperty(d, manager, XInternAtom(d, "_NET_SYSTEM_TRAY_VISUAL", False), XA_VISUALID, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&visual), 1);
    // The selection carries the screen's number, _NET_SYSTEM_TRAY_S0 for screen 0. Whoever owns it
    // is the tray.
    const Atom selection = XInternAtom(d, ("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d))).c_str(), False);
    XSetSelectionOwner(d, selection, manager, CurrentTime);
    XSync(d, False);

    ASSERT_TRUE(plat::trayAdd(main, icon, "Pelmar"));
    // The dock request names the icon's window.
    ::Window docked = 0;
    // Waits up to about a second. XPending keeps XNextEvent from blocking when nothing has
    // arrived.
    for (int i = 0; i < 100 && !docked; ++i) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            // By the system tray protocol, l[1] is the request, 0 for docking, and l[2] is the
            // window to embed.
            if (ev.type == ClientMessage && ev.xclient.window == manager && ev.xclient.data.l[1] == 0)
                docked = ::Window(ev.xclient.data.l[2]);
        }
        if (!docked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(docked, 0u);
    // Trays size the window they embed by its hints.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(d, docked, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, plat::smallIconSize());
    EXPECT_EQ(hints.min_height, plat::smallIconSize());

    // Shown (as a tray would), the icon fills the window, scaled.
    XMapWindow(d, docked);
    XSync(d, False);
    // Without the 32-bit visual it is drawn over the tray's background.
    const uint32_t red = argbServer ? argb(255, 200, 0, 0) : argb(0, 200, 0, 0);
    std::vector<uint32_t> got;
    // The icon is drawn when the platform handles its events, so the loop must run between the
    // reads. `eventually` would just sleep and see no change.
    for (int i = 0; i < 50; ++i) {
        runWithin(20, [](plat::Event&) -> plat::Reply { return std::nullopt; });
        got = readBack(plat::Window(docked), 24, 24);
        if (!got.empty() && got[0] == red) break;
    }
    // All four source pixels are the same red, so the scaled picture must be even, edges included.
    EXPECT_EQ(got, std::vector<uint32_t>(24 * 24, red));

    // A tray that starts later is announced as TaskbarCreated.
    XEvent announce{};
    // Built as a starting tray sends it: a MANAGER message to the root window with the selection
    // in l[1] and its new owner in l[2].
    announce.xclient.type = ClientMessage;
    announce.xclient.window = root;
    announce.xclient.message_type = XInternAtom(d, "MANAGER", False);
    announce.xclient.format = 32;
    announce.xclient.data.l[1] = long(selection);
    announce.xclient.data.l[2] = long(manager);
    XSendEvent(d, root, False, StructureNotifyMask, &announce);
    XSync(d, False);
    std::vector<std::pair<plat::Window, uint32_t>> registered;
    EXPECT_TRUE(runWithin(2000, [&](plat::Event& e) -> plat::Reply {
        if (e.type != EventType::Registered) return std::nullopt;
        registered.emplace_back(e.window, e.message);
        plat::quit(0);
        return 0;
    }));
    // The window is 0 because the announcement is meant for no window in particular.
    EXPECT_EQ(registered,
              (std::vector<std::pair<plat::Window, uint32_t>>{{0, plat::registerMessage("TaskbarCreated")}}));

    // Sent straight to the icon's window, so no pointer has to be moved and the test runs without
    // xdotool.
    XEvent click{};
    click.xbutton.type = ButtonRelease;
    click.xbutton.window = docked;
    click.xbutton.button = Button3;
    XSendEvent(d, docked, False, ButtonReleaseMask, &click);
    XSync(d, False);
    std::vector<std::pair<plat::Window, uint32_t>> tray;
    EXPECT_TRUE(runWithin(2000, [&](plat::Event& e) -> plat::Reply {
        if (e.type != EventType::Tray) return std::nullopt;
        tray.emplace_back(e.window, e.message);
        plat::quit(0);
        return 0;
    }));
    EXPECT_EQ(tray, (std::vector<std::pair<plat::Window, uint32_t>>{{main, plat::kTrayRightUp}}));

    EXPECT_TRUE(plat::traySetTip(main, "Pelmar: 12% processor"));
    plat::trayRemove(main);
    // After the removal there is no icon left whose tip could be set, so the same call that has
    // just succeeded must now refuse.
    EXPECT_FALSE(plat::traySetTip(main, "gone"));
    // Gives the selection up so that no tray seems to be running for the tests that follow.
    XSetSelectionOwner(d, selection, None, CurrentTime);
    XDestroyWindow(d, manager);
    XSync(d, False);
    plat::destroyIcon(icon);
    plat::destroyWindow(main);
}
