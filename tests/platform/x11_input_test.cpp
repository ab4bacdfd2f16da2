// Input, menus and the tray of the X11 platform: pointer and keys made
// with xdotool (XTEST), a tray played by the test's own connection.
#include "x11_support.h"

#include <X11/Xatom.h>

#include <ostream>

#include "platform/x11/menu_draw.h"

namespace {

using namespace x11test;

// ---- Input (made with xdotool) ----

namespace input {

// One recorded event. For a wheel event the clicks test stores the wheel delta in x, so x is not a
// position there.
struct Seen {
    EventType type;
    plat::Window window;
    int32_t x, y;
    bool operator==(const Seen&) const = default;
    // GoogleTest finds this by argument-dependent lookup and uses it to print readable events when
    // a comparison fails.
    friend void PrintTo(const Seen& s, std::ostream* os) {
        *os << "{type " << int(s.type) << ", window " << s.window << ", " << s.x << ", " << s.y << "}";
    }
};

// Runs xdotool with the arguments after a short pause, in a thread, while
// the caller's loop runs.
std::thread xdotool(const std::string& args) {
    // The arguments are captured by value because the thread outlives the caller's string. The
    // caller must join the returned thread, since destroying a joinable one ends the program. A
    // failing xdotool is not reported here and shows up only as events that never arrive.
    return std::thread([args] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        [[maybe_unused]] int r = std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
    });
}

// A shown layered window with an opaque picture.
plat::Window shownWindow(const std::string& title, plat::IRect r, plat::Surface& s) {
    // The rectangle holds edges, not a size: {200, 200, 300, 280} makes a window 100 wide and 80
    // high. The caller owns both the window and the surface and has to free them.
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
        // A skip in the base SetUp returns only from that function, so the state is checked again
        // before xdotool is looked for.
        if (!IsSkipped() && !haveXdotool()) GTEST_SKIP() << "no xdotool";
    }
};

TEST_F(X11Input, ClicksDoubleClicksRightClicksAndTheWheel) {
    using input::Seen;
    plat::Surface s;
    const plat::Window w = input::shownWindow("Pelmar clicks", {200, 200, 300, 280}, s);
    std::vector<Seen> seen;
    bool hitFirst = false;
    std::thread t = input::xdotool(
        "mousemove 220 230 click 1 sleep 0.7 click --repeat 2 --delay 80 1 click 3 click 4 click 5");
    // The window's corner is at 200, 200, so the pointer at 220, 230 is 20, 30 in window
    // coordinates.
    EXPECT_TRUE(runWithin(5000, [&](plat::Event& e) -> plat::Reply {
        if (e.window != w) return std::nullopt;
        // Overwritten by each HitTest until the first event is recorded, so it judges the last one
        // asked before the press.
        if (e.type == EventType::HitTest && seen.empty()) hitFirst = e.x == 220 && e.y == 230;
        if (e.type == EventType::MouseMove || e.type == EventType::SetCursor || e.type == EventType::HitTest)
            return std::nullopt;
        // Wheel events carry screen coordinates, so y is 230 for them and 30 for the buttons.
        seen.push_back({e.type, e.window, e.type == EventType::Wheel ? e.wheel : e.x, e.y});
        // Button 5, the wheel turned down, ends the script, so a negative delta means everything
        // has been seen.
        if (e.type == EventType::Wheel && e.wheel < 0) plat::quit(0);
        return 0;
    }));
    t.join();
    EXPECT_TRUE(hitFirst) << "a press asks HitTest first, with screen coordinates";
    // The 0.7 second pause keeps the first click out of the double click. Of the next two, 80 ms
    // apart, the second press arrives as DoubleClick in place of MouseDown and still has its own
    // MouseUp. The right button is reported on release only.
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
        // These are screen coordinates: the window starts at row 300, so its top 20 rows act as
        // the caption and the press at 305 lands there.
        case EventType::HitTest: return e.y < 320 ? plat::kHitCaption : plat::kHitClient;
        case EventType::Moving:
            // Taken before the handler replaces the rectangle, so it shows what the platform
            // proposed and not the snapped result.
            lastProposed = e.rect;
            // Snap to a row the handler likes.
            e.rect = {e.rect.left, 500, e.rect.right, 550};
            break;
        case EventType::MoveEnded: plat::quit(0); break;
        case EventType::MouseMove:
        case EventType::SetCursor: return std::nullopt;
        default: break;
        }
        // Repeats are folded into one entry, because the number of Moving events depends on
        // timing.
        if (seen.empty() || seen.back() != e.type) seen.push_back(e.type);
        // Giving no answer to NonClientDown leaves the press to the platform, which then runs the
        // move.
        return std::nullopt;
    }));
    t.join();
    EXPECT_EQ(seen, (std::vector<EventType>{EventType::NonClientDown, EventType::Moving, EventType::MoveEnded}));
    // The window was grabbed 10, 5 from its corner, so the pointer at 500, 340 proposes 490, 335.
    // The proposal follows the pointer and not the snapped position: counted from row 500, the
    // last 20 rows of movement would have given 520.
    EXPECT_EQ(lastProposed, (plat::IRect{490, 335, 590, 385}));
    // Left and right come from the proposal, top and bottom from the handler's edit.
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
        // Recorded before the capture calls below, because releaseCapture re-enters this handler
        // with CaptureLost. Recording afterwards would put MouseUp behind it.
        seen.push_back({e.type, e.window, e.x, e.y});
        if (e.type == EventType::MouseDown) plat::setCapture(e.window);
        // CaptureLost arrives inside this call, as on Windows.
        if (e.type == EventType::MouseUp) plat::releaseCapture();
        if (e.type == EventType::CaptureLost) plat::quit(0);
        return 0;
    }));
    t.join();
    // The pointer ends at 310, 620 and a starts at 100, 600, which gives 210, 20. Without the
    // capture, b would get the move as 10, 20.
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
    // Nothing calls quit here, so the loop runs for its full time and the result is not checked.
    runWithin(500, [&](plat::Event& e) -> plat::Reply {
        if (e.window != w) return std::nullopt;
        // Tracking is asked for once only, on the first move. The pointer enters and leaves twice,
        // and the second leave must go unreported because tracking was not armed again.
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
    // Key events go to the window with the focus, so it must be activated before xdotool types.
    plat::activateWindow(w);
    std::vector<std::pair<int32_t, uint32_t>> keys;
    std::thread t = input::xdotool("key Escape shift+a 5 F2");
    EXPECT_TRUE(runWithin(5000, [&](plat::Event& e) -> plat::Reply {
        if (e.window != w || e.type != EventType::KeyDown) return std::nullopt;
        // Pressing shift is a KeyDown of its own; leaving it out keeps the count at the four keys
        // of interest.
        if (e.key == plat::kKeyShift) return 0;
        keys.emplace_back(e.key, e.mods);
        if (keys.size() == 4) plat::quit(0);
        return 0;
    }));
    t.join();
    // A letter is reported by its capital's code, with shift told apart by the modifier. 0x1B is
    // Escape and 0x71 is F2.
    EXPECT_EQ(keys, (std::vector<std::pair<int32_t, uint32_t>>{
                        {0x1B, 0}, {'A', plat::kModShift}, {'5', 0}, {0x71, 0}}));
    plat::freeSurface(s);
    plat::destroyWindow(w);
}

TEST_F(X11Input, MenuReturnsTheChosenItemOrZero) {
    using plat::MenuItem;
    // The cases below address rows by index: 1 is the separator, 2 is disabled and 4 opens the
    // sub-menu.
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
    // Rows are measured with layoutMenu instead of being fixed numbers, so the clicks follow the
    // font and scale in use.
    const plat::x11::MenuLayout root = plat::x11::layoutMenu(items, scale);
    const plat::x11::MenuLayout sub = plat::x11::layoutMenu(items[4].sub, scale);
    // Gives "x y" text for xdotool, 20 pixels in from the menu's left edge and halfway down row i.
    // With a menu at 700, 400 and a row from 30 to 50 that is "720 440".
    auto centre = [](const plat::x11::MenuLayout& l, int origin, int top, size_t i) {
        return std::to_string(origin + 20) + " " + std::to_string(top + (l.rows[i].top + l.rows[i].bottom) / 2);
    };
    // The sub-menu overlaps the root's right edge by 2 pixels and starts 4 scaled pixels above its
    // parent row. These sums must agree with where showMenu puts it, or the click on "Top" misses.
    const int subLeft = at.x + root.width - 2;
    const int subTop = at.y + root.rows[4].top - int(4 * scale);
    struct Case {
        std::string what, script;
        uint32_t want;
    };
    // Clicking the disabled item leaves the menu open, so that case needs the second click outside
    // to return 0. In the last case the first Down selects "Edit layout" and the second passes
    // over both the separator and the disabled item to reach "Locked".
    const Case cases[] = {
        {"a click on an item", "mousemove " + centre(root, at.x, at.y, 3) + " click 1", 13},
        {"the right button chooses too", "mousemove " + centre(root, at.x, at.y, 0) + " click 3", 11},
        {"a disabled item, then outside", "mousemove " + centre(root, at.x, at.y, 2) +
                                              " click 1 sleep 0.2 mousemove 50 50 click 1", 0},
        {"an item of the sub-menu", "mousemove " + centre(root, at.x, at.y, 4) + " sleep 0.2 mousemove " +
                                        centre(sub, subLeft, subTop, 1) + " click 1", 22},
        {"Escape", "key Escape", 0},
        // Were the key reported to the window under the pointer, the menu
        // would stay open and take the click after it.
        {"Escape over another window of ours",
         "mousemove 100 100 sleep 0.2 key Escape sleep 0.3 mousemove " + centre(root, at.x, at.y, 3) + " click 1", 0},
        {"down twice skips the disabled item, Return", "key Down Down Return", 13},
    };
    // Covers the point 100, 100, which the case with Escape over another window relies on.
    const plat::Window owner = layered("Pelmar menu owner", {0, 0}, 300, 300);
    plat::showWindow(owner);
    for (const Case& c : cases) {
        // showMenu does not return until the menu closes, so the script must already be running in
        // its thread; its initial pause gives the menu time to open.
        std::thread t = input::xdotool(c.script);
        EXPECT_EQ(plat::showMenu(owner, items, at), c.want) << c.what;
        // Joined before the next case, so that no late key or click reaches the next menu.
        t.join();
    }
    plat::destroyWindow(owner);
}

// ---- Tray ----

TEST_F(X11, TrayIconDocksWithATrayAndReportsClicks) {
    std::vector<uint8_t> px(2 * 2 * 4, 0);
    // Bytes are in red, green, blue, alpha order: each pixel is an opaque red of 200.
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 200, px[i + 3] = 255;
    const plat::Icon icon = plat::makeIcon(px.data(), 2, 2);
    const plat::Window main = layered("Pelmar tray owner", {0, 0}, 1, 1);
    // Must run before the test claims the tray selection below.
    EXPECT_FALSE(plat::trayAdd(main, icon, "Pelmar")) << "no tray: nothing to add to";

    // A tray of the test's own, asking for the 32-bit visual.
    Display* d = probe();
    const ::Window root = DefaultRootWindow(d);
    // Never shown; it exists to own the tray selection and receive the dock request.
    const ::Window manager = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    XVisualInfo vi{};
    const bool argbServer = XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &vi);
    // Xlib takes 32-bit property items as long, even where long has 64 bits, so the id is widened
    // before its address is passed.
    long visual = long(vi.visualid);
    if (argbServer)
        XChangeProperty(d, manager, XInternAtom(d, "_NET_SYSTEM_TRAY_VISUAL", False), XA_VISUALID, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&visual), 1);
    // The selection is named per screen, so screen 0 gives _NET_SYSTEM_TRAY_S0.
    const Atom selection = XInternAtom(d, ("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d))).c_str(), False);
    XSetSelectionOwner(d, selection, manager, CurrentTime);
    // The platform uses a different connection, so the server must have handled the new owner
    // before trayAdd looks for it.
    XSync(d, False);

    ASSERT_TRUE(plat::trayAdd(main, icon, "Pelmar"));
    // The dock request names the icon's window.
    ::Window docked = 0;
    // Waits up to about a second. Opcode 0 in l[1] is the dock request of the system tray
    // protocol, and l[2] carries the window to embed.
    for (int i = 0; i < 100 && !docked; ++i) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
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
    for (int i = 0; i < 50; ++i) {
        // Runs the platform's own loop for a moment, since the icon is drawn only when its events
        // are handled there.
        runWithin(20, [](plat::Event&) -> plat::Reply { return std::nullopt; });
        got = readBack(plat::Window(docked), 24, 24);
        if (!got.empty() && got[0] == red) break;
    }
    // The 2 by 2 source is a single colour, so after scaling all 24 by 24 pixels must match
    // exactly.
    EXPECT_EQ(got, std::vector<uint32_t>(24 * 24, red));

    // A tray that starts later is announced as TaskbarCreated.
    XEvent announce{};
    announce.xclient.type = ClientMessage;
    announce.xclient.window = root;
    announce.xclient.message_type = XInternAtom(d, "MANAGER", False);
    announce.xclient.format = 32;
    // A MANAGER message carries the selection in l[1] and its new owner in l[2]; l[0], the time,
    // stays 0.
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
    // The message comes with window 0, as it is meant for the whole program and not one window.
    EXPECT_EQ(registered,
              (std::vector<std::pair<plat::Window, uint32_t>>{{0, plat::registerMessage("TaskbarCreated")}}));

    XEvent click{};
    // A release alone is enough to report the click; no press is sent.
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
    // The event names the owner window given to trayAdd, not the docked icon window that was
    // clicked.
    EXPECT_EQ(tray, (std::vector<std::pair<plat::Window, uint32_t>>{{main, plat::kTrayRightUp}}));

    EXPECT_TRUE(plat::traySetTip(main, "Pelmar: 12% processor"));
    plat::trayRemove(main);
    // Once the icon is removed the owner has no tray entry, so setting a tip must report failure.
    EXPECT_FALSE(plat::traySetTip(main, "gone"));
    XSetSelectionOwner(d, selection, None, CurrentTime);
    XDestroyWindow(d, manager);
    XSync(d, False);
    plat::destroyIcon(icon);
    plat::destroyWindow(main);
}

}  // namespace
