// What the X11 platform tests share: the test's own connection to the
// server, the loop runner, layered windows and reading their pixels back.
// Run the tests with DISPLAY set, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" platform_x11_tests
// Without a display every test that needs one skips.
#pragma once

// The contract and gtest before Xlib, whose macros (None, Bool) would
// change their declarations.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/x11/x11.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

using plat::EventType;


inline bool haveDisplay() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }
inline bool haveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// The test's own connection, to look at what the server holds.
inline Display* probe() {
    static Display* dpy = XOpenDisplay(nullptr);
    return dpy;
}

// Runs the loop with the handler until it quits, or `ms` pass (a guard
// timer on a window of its own). True when the handler ended the loop.
inline bool runWithin(int ms, const plat::EventHandler& h) {
    plat::WindowSpec spec;
    spec.title = "guard";
    const plat::Window guard = plat::createWindow(spec);
    bool timedOut = false;
    plat::setEventHandler([&](plat::Event& e) -> plat::Reply {
        if (e.type == EventType::Timer && e.window == guard) {
            timedOut = true;
            plat::quit(1);
            return 0;
        }
        return h(e);
    });
    plat::setTimer(guard, 1, uint32_t(ms));
    plat::runLoop();
    plat::destroyWindow(guard);
    plat::setEventHandler(nullptr);
    return !timedOut;
}

// Requests of the platform's connection reach the server on their own
// schedule. A call that waits for a reply on that connection (the pointer
// query) returns only after the server has done everything asked before.
inline void barrier() { plat::cursorPos(); }

// What the test reads may still lag behind a server that works on it (an
// Expose, a property a window manager would set).
template <class F, class T>
auto eventually(F read, const T& want) {
    auto got = read();
    for (int i = 0; i < 50 && !(got == want); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got = read();
    }
    return got;
}

inline plat::Window layered(const std::string& title, plat::Point pos, int w, int h, uint32_t ex = 0) {
    plat::WindowSpec spec;
    spec.title = title;
    spec.exStyle = plat::kExLayered | ex;
    spec.pos = pos;
    spec.width = w;
    spec.height = h;
    return plat::createWindow(spec);
}

// The window's pixels as the server holds them, B, G, R, A bytes each.
inline std::vector<uint32_t> readBack(plat::Window w, int width, int height) {
    barrier();
    XSync(probe(), False);
    XImage* img = XGetImage(probe(), ::Window(w), 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    std::vector<uint32_t> out;
    if (!img) return out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(uint32_t(XGetPixel(img, x, y)));
    XDestroyImage(img);
    return out;
}

// Expects the server to show `want`. A window of the opaque fall-back
// visual (a server without a 32-bit one) keeps no alpha: there the
// picture is the premultiplied colour, as if over black.
inline void expectPixels(plat::Window w, int width, int height, std::vector<uint32_t> want, const std::string& what = {}) {
    XWindowAttributes wa{};
    XGetWindowAttributes(probe(), ::Window(w), &wa);
    if (wa.depth != 32)
        for (uint32_t& v : want) v &= 0xFFFFFFu;
    EXPECT_EQ(eventually([&] { return readBack(w, width, height); }, want), want) << what;
}

inline uint32_t argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

class X11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay() || !probe()) GTEST_SKIP() << "no X display";
    }
};

}  // namespace x11test
