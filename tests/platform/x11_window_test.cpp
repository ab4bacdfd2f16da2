// Windows, surfaces, monitors and DPI of the X11 platform against a real
// X server, read back through the test's own connection.
#include "x11_support.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <array>

namespace {

using namespace x11test;

// ---- Surfaces ----

TEST_F(X11, PresentPutsPremultipliedPixelsScaledByTheConstantAlpha) {
    struct Case {
        uint8_t alpha;
        uint8_t rgba[4];
        uint32_t want;  // as the 32-bit visual reads it
    };
    // Each channel, alpha included, is multiplied by the constant alpha over 255 and rounded to
    // nearest: 200 at alpha 128 gives (200·128 + 127) / 255 = 100, and 255 at alpha 51 gives 51.
    // At 255 the pixel passes through unchanged.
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
    plat::Surface s;
    for (const Case& c : cases) {
        // The pixel under test between two opaque markers.
        const uint8_t img[12] = {1, 2, 3, 255, c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3], 4, 5, 6, 255};
        plat::present(w, s, img, 3, 1, c.alpha, nullptr);
        const uint32_t k = c.alpha;
        // The markers are expected with the same integer rounding: at alpha 51 the value 3 becomes
        // 280 / 255 = 1, while 2 becomes 229 / 255 = 0. The product is formed in uint32_t because
        // 255·255 does not fit the uint8_t of the result.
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

TEST_F(X11, PresentSendsChangedPartsAndFollowsSizeAndPlace) {
    const plat::Window w = layered("Pelmar surface resize", {100, 100}, 1, 1);
    plat::showWindow(w);
    plat::Surface s;
    // A frame, then the same frame with one pixel far from the first
    // changed: only a correct changed rectangle shows both.
    std::vector<uint8_t> img(20 * 10 * 4);
    for (size_t i = 0; i < img.size(); i += 4) img[i] = 200, img[i + 3] = 255;
    // With no position given the window keeps its corner at (100, 100) and takes only its size
    // from the image.
    plat::present(w, s, img.data(), 20, 10, 255, nullptr);
    EXPECT_EQ(plat::windowRect(w), (plat::IRect{100, 100, 120, 110}));
    // Pixel (19, 9) is the last of the 200, so this is the green byte at 199·4 + 1 = 797. The next
    // present also moves the window, so the old content has to survive the move.
    img[(9 * 20 + 19) * 4 + 1] = 77;
    const plat::Point to{300, 200};
    plat::present(w, s, img.data(), 20, 10, 255, &to);
    EXPECT_EQ(plat::windowRect(w), (plat::IRect{300, 200, 320, 210}));
    std::vector<uint32_t> want(200, argb(255, 200, 0, 0));
    want.back() = argb(255, 200, 77, 0);
    expectPixels(w, 20, 10, want);

    XWindowAttributes wa{};
    ::Window child;
    int x = 0, y = 0;
    // windowRect is the platform's own answer; from here the server is asked as well. Requests on
    // two connections have no order between them, so the platform's must be through before the
    // probe reads.
    barrier();
    XGetWindowAttributes(probe(), ::Window(w), &wa);
    // The x and y in wa are relative to the parent, which a window manager may have replaced with
    // its frame. The origin is therefore translated to root coordinates, and only the size comes
    // from wa.
    XTranslateCoordinates(probe(), ::Window(w), DefaultRootWindow(probe()), 0, 0, &x, &y, &child);
    EXPECT_EQ((plat::IRect{x, y, x + wa.width, y + wa.height}), (plat::IRect{300, 200, 320, 210}));
    plat::freeSurface(s);
    plat::destroyWindow(w);
}

// Told where the image changed, the surface takes only that part; at a
// new alpha its old pixels are no longer the last image's, and it takes
// everything.
TEST_F(X11, PresentTakesOnlyThePartSaidToHaveChangedWhileItCan) {
    const plat::Window w = layered("Pelmar surface hint", {100, 100}, 1, 1);
    plat::showWindow(w);
    plat::Surface s;
    std::vector<uint8_t> img(20 * 10 * 4);
    for (size_t i = 0; i < img.size(); i += 4) img[i] = 200, img[i + 3] = 255;
    plat::present(w, s, img.data(), 20, 10, 255, nullptr);
    // Two pixels change; the hint names the first alone.
    img[(2 * 20 + 3) * 4 + 1] = 77;
    img[(8 * 20 + 17) * 4 + 1] = 99;
    // The rectangle spans x 0 to 7 and y 0 to 3, so pixel (3, 2) lies inside and pixel (17, 8)
    // outside. The hint is incomplete on purpose: a surface that compared the whole image would
    // show the second pixel and fail.
    const plat::IRect hint{0, 0, 8, 4};
    plat::present(w, s, img.data(), 20, 10, 255, nullptr, &hint);
    std::vector<uint32_t> want(200, argb(255, 200, 0, 0));
    want[2 * 20 + 3] = argb(255, 200, 77, 0);
    expectPixels(w, 20, 10, want, "the hinted part only");

    // The hint is unchanged, yet pixel (17, 8) has to appear now. At alpha 128 red 200 becomes
    // 100, green 77 becomes 39 and green 99 becomes 50.
    plat::present(w, s, img.data(), 20, 10, 128, nullptr, &hint);
    auto half = [](uint32_t v) { return uint8_t((v * 128 + 127) / 255); };
    want.assign(200, argb(128, half(200), 0, 0));
    want[2 * 20 + 3] = argb(128, half(200), half(77), 0);
    want[8 * 20 + 17] = argb(128, half(200), half(99), 0);
    expectPixels(w, 20, 10, want, "a new alpha takes everything");
    plat::freeSurface(s);
    plat::destroyWindow(w);
}

// ---- Windows ----

TEST_F(X11, StylesBecomeHintsAndTheInputShape) {
    Display* d = probe();
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom skip = XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False);
    const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    auto states = [&](plat::Window w) {
        barrier();
        XSync(d, False);
        std::vector<Atom> out;
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        // Xlib hands out format-32 items as an array of long, the size of an Atom, so the buffer
        // can be read as Atoms. The length 16 counts 32-bit units, so at most 16 states come back.
        if (XGetWindowProperty(d, ::Window(w), state, 0, 16, False, XA_ATOM, &type, &format, &n, &after, &data) ==
                Success &&
            data)
            out.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + n);
        // Xlib allocates the buffer even for an empty property, so freeing depends on the pointer
        // and not on n.
        if (data) XFree(data);
        return out;
    };
    auto has = [](const std::vector<Atom>& v, Atom a) { return std::find(v.begin(), v.end(), a) != v.end(); };
    // Counts the rectangles of the input shape. A window that was never shaped has one, its whole
    // extent; an empty shape has none, and the pointer passes through. The count starts at -1 so
    // that a call that sets nothing cannot pass for an empty shape.
    auto inputRects = [&](plat::Window w) {
        barrier();
        XSync(d, False);
        int count = -1, ordering = 0;
        XRectangle* r = XShapeGetRectangles(d, ::Window(w), ShapeInput, &count, &ordering);
        if (r) XFree(r);
        return count;
    };

    const Atom below = XInternAtom(d, "_NET_WM_STATE_BELOW", False);
    auto flags = [&](plat::Window w) {
        const std::vector<Atom> v = states(w);
        return std::array<bool, 3>{has(v, skip), has(v, above), has(v, below)};
    };
    using F = std::array<bool, 3>;  // skip taskbar, above, below

    const plat::Window w = layered("Pelmar styles", {0, 0}, 10, 10, plat::kExToolWindow);
    EXPECT_EQ(eventually([&] { return flags(w); }, F{true, false, false}), (F{true, false, false}));
    EXPECT_EQ(eventually([&] { return inputRects(w); }, 1), 1);

    plat::setExStyle(w, plat::exStyle(w) | plat::kExTransparent);
    // The test asked only for kExToolWindow at creation, yet the layered bit is expected too, and
    // adding the new bit must drop neither.
    EXPECT_EQ(plat::exStyle(w), plat::kExLayered | plat::kExToolWindow | plat::kExTransparent);
    EXPECT_EQ(eventually([&] { return inputRects(w); }, 0), 0) << "click-through is an empty input shape";
    plat::setExStyle(w, plat::exStyle(w) & ~uint32_t(plat::kExTransparent));
    EXPECT_EQ(eventually([&] { return inputRects(w); }, 1), 1);

    plat::setZOrder(w, plat::ZOrder::Topmost);
    EXPECT_EQ(eventually([&] { return flags(w); }, F{true, true, false}), (F{true, true, false}));
    EXPECT_TRUE(plat::exStyle(w) & plat::kExTopmost);
    // The tool-window state survives z-order changes.
    plat::setZOrder(w, plat::ZOrder::Bottom);
    EXPECT_EQ(eventually([&] { return flags(w); }, F{true, false, true}), (F{true, false, true}));
    EXPECT_FALSE(plat::exStyle(w) & plat::kExTopmost);
    // The window comes from Bottom here, so NotTopmost has to clear the below state and not just
    // the above one.
    plat::setZOrder(w, plat::ZOrder::NotTopmost);
    EXPECT_EQ(eventually([&] { return flags(w); }, F{true, false, false}), (F{true, false, false}));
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
    plat::moveWindow(w, {500, 600});
    EXPECT_EQ(plat::windowRect(w), (plat::IRect{500, 600, 530, 640}));

    barrier();
    char* name = nullptr;
    XFetchName(probe(), ::Window(w), &name);
    EXPECT_STREQ(name, "Pelmar cpu");
    if (name) XFree(name);
    XClassHint cls{};
    ASSERT_TRUE(XGetClassHint(probe(), ::Window(w), &cls));
    EXPECT_STREQ(cls.res_name, "pelmar");
    EXPECT_STREQ(cls.res_class, "Pelmar");
    XFree(cls.res_name);
    XFree(cls.res_class);
    ::Window transient = 0;
    // If the hint is absent, transient stays 0, which is no window's id, so the comparison with
    // the owner also covers a failed call.
    XGetTransientForHint(probe(), ::Window(w), &transient);
    EXPECT_EQ(plat::Window(transient), owner);

    plat::destroyWindow(w);
    plat::destroyWindow(owner);
    EXPECT_FALSE(plat::windowExists(w));
    EXPECT_EQ(plat::windowRect(w), plat::IRect{});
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
    // Xlib takes format-32 data as an array of long even where long has 64 bits, so a narrower
    // type would be misread. The values are x, y, width and height.
    long wa[4] = {0, 0, sw, sh - 40};
    XChangeProperty(d, DefaultRootWindow(d), workarea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(wa), 4);
    XSync(d, False);
    ms = plat::monitors();
    // The property goes before the checks, because a failing ASSERT returns at once and a root
    // property left behind would change the work area that later tests read.
    XDeleteProperty(d, DefaultRootWindow(d), workarea);
    XSync(d, False);
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_EQ(ms[0].work, (plat::IRect{0, 0, sw, sh - 40}));

    const plat::IRect far{sw + 100, 10, sw + 200, 20};
    EXPECT_FALSE(plat::monitorFromRect(far, false).has_value());
    ASSERT_TRUE(plat::monitorFromRect(far, true).has_value());
    EXPECT_EQ(plat::monitorFromRect(far, true)->area, ms[0].area);
    EXPECT_EQ(plat::primaryMonitor().area, ms[0].area);
    EXPECT_EQ(plat::systemDpi(), 96) << "Xft.dpi unset";
    EXPECT_FALSE(plat::fullScreenArea().has_value());
}


TEST(X11Resources, XftDpiIsReadFromTheResourceText) {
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
    // The doubles can be compared exactly, as 96.5 and the whole numbers have exact binary forms.
    // 0 stands for no usable value.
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
    const RROutput output = res->outputs[0];
    XRRFreeScreenResources(res);
    const Atom names[2] = {XInternAtom(d, "PELMAR-LEFT", False), XInternAtom(d, "PELMAR-RIGHT", False)};
    for (int i = 0; i < 2; ++i) {
        // The second argument is the room for outputs. The right monitor gets none, so outputs[0]
        // may be written only for the left one.
        XRRMonitorInfo* m = XRRAllocateMonitor(d, i == 0 ? 1 : 0);
        if (i == 0) m->outputs[0] = output;
        m->name = names[i];
        m->primary = i == 1;
        // The product is formed first, giving 0 and sw / 2. A width of 1280 splits into 0 to 640
        // and 640 to 1280; the rectangles expected below rely on the width being even.
        m->x = i * sw / 2;
        m->y = 0;
        m->width = sw / 2;
        m->height = sh;
        m->mwidth = m->mheight = 300;
        XRRSetMonitor(d, root, m);
        XRRFreeMonitors(m);
    }
    const Atom workarea = XInternAtom(d, "_NET_WORKAREA", False);
    // One work area spans the whole screen, so each monitor's share is its overlap with it: both
    // lose the bottom 30 rows and keep their half of the width.
    long wa[4] = {0, 0, sw, sh - 30};
    XChangeProperty(d, root, workarea, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(wa), 4);
    XSync(d, False);

    std::vector<plat::Monitor> ms = plat::monitors();
    const plat::IRect left{0, 0, sw / 2, sh}, right{sw / 2, 0, sw, sh};
    // Finds a monitor by its area, so the checks do not depend on the order of the list. The
    // pointer leads into ms and holds only while ms is left unchanged.
    auto named = [&](const plat::IRect& area) -> const plat::Monitor* {
        for (const plat::Monitor& m : ms)
            if (m.area == area) return &m;
        return nullptr;
    };
    ASSERT_EQ(ms.size(), 2u);
    ASSERT_TRUE(named(left) && named(right));
    EXPECT_EQ(named(left)->work, (plat::IRect{0, 0, sw / 2, sh - 30}));
    EXPECT_EQ(named(right)->work, (plat::IRect{sw / 2, 0, sw, sh - 30}));
    EXPECT_TRUE(named(right)->primary);
    EXPECT_EQ(plat::primaryMonitor().area, right);
    // The monitor with the larger share of the rectangle.
    EXPECT_EQ(plat::monitorFromRect({sw / 2 - 10, 5, sw / 2 + 30, 25}, false)->area, right);
    EXPECT_EQ(plat::monitorFromRect({sw / 2 - 30, 5, sw / 2 + 10, 25}, false)->area, left);
    // The primary monitor is the right one, so getting the left one shows that distance decides
    // and not a fallback to the primary.
    EXPECT_EQ(plat::monitorFromRect({-500, 5, -400, 25}, true)->area, left) << "the nearest";

    // Monitors and root properties live in the server and outlast this test, so a test that
    // expects a single monitor would find two.
    for (Atom n : names) XRRDeleteMonitor(d, root, n);
    XDeleteProperty(d, root, workarea);
    XSync(d, False);
}

TEST_F(X11, FullScreenIsAnotherProgramsActiveFullScreenWindow) {
    Display* d = probe();
    const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
    const ::Window root = DefaultRootWindow(d);
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    long fullscreen = long(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
    // The platform learns of changes from its events, which the loop reads
    // before a tick asks: the round trip brings them in, the loop reads them.
    auto seen = [] {
        barrier();
        runWithin(1, [](plat::Event&) -> plat::Reply { return std::nullopt; });
    };
    auto setActive = [&](::Window w) {
        long v = long(w);
        XChangeProperty(d, root, active, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&v), 1);
        XSync(d, False);
        seen();
    };
    const ::Window film = XCreateSimpleWindow(d, root, 0, 0, unsigned(sw), unsigned(sh), 0, 0, 0);
    XMapWindow(d, film);
    setActive(film);
    EXPECT_FALSE(plat::fullScreenArea().has_value()) << "covering the screen is not enough: it must say so";

    // The film is already the active window, so this checks that a changed state on it is noticed,
    // and not only a change of the active window.
    XChangeProperty(d, film, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&fullscreen), 1);
    XSync(d, False);
    seen();
    EXPECT_EQ(plat::fullScreenArea(), (std::optional<plat::IRect>{plat::IRect{0, 0, sw, sh}}));
    Display* own = plat::x11::state()->dpy;
    // NextRequest gives the serial number that the connection's next request will carry. It is
    // read once the answer is already known, so an equal number after the second question proves
    // that nothing was sent to the server.
    const unsigned long before = NextRequest(own);
    EXPECT_TRUE(plat::fullScreenArea().has_value());
    EXPECT_EQ(NextRequest(own), before) << "asked again with nothing changed, the answer is kept";

    // The full-screen state stays set while the window shrinks to half the width, so only its
    // geometry can change the answer.
    XResizeWindow(d, film, unsigned(sw / 2), unsigned(sh));
    XSync(d, False);
    seen();
    EXPECT_FALSE(plat::fullScreenArea().has_value()) << "a full-screen window that covers no monitor";
    XResizeWindow(d, film, unsigned(sw), unsigned(sh));
    XSync(d, False);
    seen();
    EXPECT_TRUE(plat::fullScreenArea().has_value()) << "covering it again";

    // It covers the screen and gets the same state and active property as the film, so only its
    // ownership sets it apart.
    const plat::Window mine = layered("Pelmar own", {0, 0}, sw, sh);
    plat::showWindow(mine);
    XChangeProperty(d, ::Window(mine), state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&fullscreen), 1);
    setActive(::Window(mine));
    EXPECT_FALSE(plat::fullScreenArea().has_value()) << "the program's own windows never count";

    setActive(film);
    EXPECT_TRUE(plat::fullScreenArea().has_value());
    // The root property still names the film after this, so the answer has to change although that
    // property does not.
    XDestroyWindow(d, film);
    XSync(d, False);
    seen();
    EXPECT_FALSE(plat::fullScreenArea().has_value()) << "the active window is gone";

    XDeleteProperty(d, root, active);
    XSync(d, False);
    plat::destroyWindow(mine);
}

}  // namespace
