// Widget windows: default places, layers, click-through, monitors and the
// surfaces behind them.
#include <algorithm>

#include "app/widgets.h"
#include "app_fixture.h"
#include "core/catalogue.h"

namespace {

// Checks where widget windows land and how they behave on the fake window system. Most tests start
// the program, change the config or the fake's monitors, and call applyBehavior, syncWidgets or a
// tick to carry the change to the windows. They then compare the fake's windows, stacking order
// and surfaces with the pieces in the config. A piece's saved place and its window's place are
// separate things, and several tests depend on them differing. Whatever the layout at start
// depends on has to be set before start is called.
struct spot {
    const char* source;
    int32_t right, y;
};

// The default set at 96 DPI and Scale 1 on a 1920 x 1040 work area: five
// pieces stacked from y 24 with right edges at 1896 (margin 24, gap 10);
// the map would cross the bottom margin and starts a second column.
constexpr spot kDefaultSpots[] = {
    {"clock", 1896, 24}, {"sys", 1896, 194}, {"cpu", 1896, 388},
    {"gpu", 1896, 530},  {"net", 1896, 700}, {"geo", 1586, 24},
};

}  // namespace

TEST_F(AppTest, DefaultSpotsStackFiveAndStartASecondColumnForTheMap) {
    start();
    // Tops follow from the heights: the clock is 160 high, so the next piece sits at 24 + 160 + 10
    // = 194. The second column's right edge is 1896 less a width of 300 and the gap of 10, which
    // gives 1586.
    for (const spot& s : kDefaultSpots) {
        widget* w = widgetOf(s.source);
        ASSERT_TRUE(w) << s.source;
        plat::IRect r = fk::window(w->hwnd)->rect;
        EXPECT_EQ(r.right, s.right) << s.source;
        EXPECT_EQ(r.top, s.y) << s.source;
        // The slot is written back to the piece, so the next start treats it as a chosen place.
        EXPECT_TRUE(w->p->Placed) << s.source;
        EXPECT_EQ(w->p->X, r.left) << s.source;
        EXPECT_EQ(w->p->Y, r.top) << s.source;
    }
}

TEST_F(AppTest, PlacedPiecesKeepTheirPlaceAndLeaveNoGap) {
    writeConfig(R"({"pieces":[
        {"id":1,"source":"clock","parts":["label","value","graph"]},
        {"id":2,"source":"cpu","parts":["label","value","graph"],"x":300,"y":400,"placed":true},
        {"id":3,"source":"gpu","parts":["label","value","graph"]}
      ],"next_id":4})");
    start();
    // The key 2 is the piece's id from the config, not its position in the list.
    EXPECT_EQ(fk::window(a->widgets.at(2).hwnd)->rect.left, 300);
    EXPECT_EQ(fk::window(a->widgets.at(2).hwnd)->rect.top, 400);
    // Only pieces without a place take slots. The placed one between them uses none, so the third
    // piece follows the first directly.
    EXPECT_EQ(a->widgets.at(1).p->Y, 24);
    EXPECT_EQ(a->widgets.at(3).p->Y, 194) << "the GPU piece takes the slot right under the clock";
}

TEST_F(AppTest, PieceOffEveryScreenIsShownInASlotAndKeepsItsSavedPlace) {
    writeConfig(R"({"pieces":[
        {"id":1,"source":"clock","parts":["label","value","graph"]},
        {"id":2,"source":"cpu","parts":["label","value","graph"],"x":2500,"y":100,"placed":true}
      ],"next_id":3})");
    start();
    plat::IRect r = fk::window(a->widgets.at(2).hwnd)->rect;
    // x 2500 lies beyond the only monitor, which ends at 1920, so the window gets the slot below
    // the clock. The piece keeps 2500, and the place is valid again if that monitor returns.
    EXPECT_EQ(r.right, 1896);
    EXPECT_EQ(r.top, 194);
    EXPECT_EQ(a->widgets.at(2).p->X, 2500);
    EXPECT_EQ(a->widgets.at(2).p->Y, 100);
}

TEST_F(AppTest, FirstPieceOfAColumnStaysEvenWhenTooTall) {
    // With 100 pixels of height not one piece fits. The first piece of a column has to be accepted
    // anyway, or the search for a column with room would not end.
    fk::ui().monitors[0].info.work = {0, 0, 1920, 100};
    start();
    // Every piece is taller than the area: one per column, each at the top.
    int32_t right = 1896;
    for (const auto& p : *a->cfg.Pieces) {
        plat::IRect r = fk::window(a->widgets.at(p->ID).hwnd)->rect;
        EXPECT_EQ(r.top, 24) << p->Source;
        EXPECT_EQ(r.right, right) << p->Source;
        // The next column ends 10 pixels left of this window, whatever its width is.
        right = r.left - 10;
    }
}

TEST_F(AppTest, ResetLayoutForgetsSizesAndPlaces) {
    start();
    widget* cpu = widgetOf("cpu");
    cpu->p->W = 400;
    cpu->p->H = 300;
    cpu->p->Size = 1.5;
    cpu->p->X = 10;
    cpu->p->Y = 10;
    resetLayout(*a);
    // A width of 0 stands for no size chosen by hand, so the piece goes back to its default size.
    EXPECT_EQ(cpu->p->W, 0);
    EXPECT_EQ(cpu->p->Size, 1.5) << "the zoom stays";
    EXPECT_EQ(fk::window(cpu->hwnd)->rect.left, cpu->p->X);
    // The cpu's default slot again: its top depends only on the pieces above it, so the larger
    // zoom does not move it.
    EXPECT_EQ(cpu->p->Y, 388);
    EXPECT_TRUE(std::filesystem::exists(cfgFile()));
}

TEST_F(AppTest, PlaceNearStaysInsideTheWorkArea) {
    start();
    PieceCfg p;
    p.Source = "cpu";
    p.Parts = defaultParts("cpu");
    // The limits depend on the piece's size, so it is computed here with the same DPI as the
    // monitor.
    const SizePx size = sizePx(p, 96, a->cfg);
    struct {
        plat::Point cursor;
        int32_t x, y;
    } cases[] = {
        {{100, 100}, 116, 116},
        {{1900, 1030}, 1920 - size.W, 1040 - size.H},
        {{-5, -5}, 11, 11},
    };
    for (const auto& c : cases) {
        fk::ui().cursor = c.cursor;
        // Cleared for each case, so that the last expectation proves placeNear set it.
        p.Placed = false;
        placeNear(*a, p);
        EXPECT_EQ(p.X, c.x) << c.cursor.x;
        EXPECT_EQ(p.Y, c.y) << c.cursor.y;
        EXPECT_TRUE(p.Placed);
    }
}

TEST_F(AppTest, SyncWidgetsFollowsThePieces) {
    start();
    // The id is copied first, because the widget it comes from is removed below.
    const int64_t cpuId = widgetOf("cpu")->p->ID;
    a->sel = cpuId;
    std::erase_if(*a->cfg.Pieces, [](const auto& p) { return p->Source == "cpu"; });
    syncWidgets(*a);
    EXPECT_EQ(a->widgets.size(), 5u);
    EXPECT_EQ(fk::findWindow("Pelmar cpu"), 0u);
    // A selection must not outlive its piece; 0 means that nothing is selected.
    EXPECT_EQ(a->sel, 0);
    // The removed widget gives back its surface along with its window.
    EXPECT_EQ(fk::liveSurfaces(), 5);
}

TEST_F(AppTest, WindowThatCannotBeMadeIsTriedAgain) {
    start();
    auto p = std::make_shared<PieceCfg>(*a->cfg.Pieces->front());
    // The copy needs an id of its own, since widgets are keyed by id and it would otherwise pass
    // for the first piece.
    p->ID = ++a->cfg.NextID;
    a->cfg.Pieces->push_back(p);
    fk::ui().failCreateWindow = true;
    syncWidgets(*a);
    // A failed window leaves no entry in the map. That is what lets the next sync see the piece as
    // missing and try again.
    EXPECT_EQ(a->widgets.size(), 6u);
    fk::ui().failCreateWindow = false;
    syncWidgets(*a);
    EXPECT_EQ(a->widgets.size(), 7u);
}

TEST_F(AppTest, ClickThroughOnlyWhenLockedOutsideEditMode) {
    start();
    struct {
        // The last value is the expected result. The final row repeats the fourth after edit mode,
        // to show that click-through comes back when editing ends.
        bool locked, through, edit, transparent;
    } cases[] = {
        {false, false, false, false}, {false, true, false, false}, {true, false, false, false},
        {true, true, false, true},    {true, true, true, false},   {true, true, false, true},
    };
    for (const auto& c : cases) {
        a->cfg.Locked = c.locked;
        a->cfg.ClickThrough = c.through;
        a->edit = c.edit;
        applyBehavior(*a);
        for (auto& [id, w] : a->widgets) {
            uint32_t ex = fk::window(w.hwnd)->exStyle;
            EXPECT_EQ((ex & plat::kExTransparent) != 0, c.transparent) << c.locked << c.through << c.edit;
            // Only the click-through bit may change; the bits in this mask have to survive each
            // switch.
            EXPECT_EQ(ex & 0x08080080u, 0x08080080u) << "the other flags stay";
        }
    }
}

TEST_F(AppTest, ThreeLayers) {
    // Another program's window shares the screen.
    plat::Window other = plat::createWindow({"other", 0, {0, 0}, 50, 50, 0});
    start();
    // True only if all widgets agree with `want`, so asking for false means that none is topmost,
    // not merely that some are not.
    auto topmostAll = [&](bool want) {
        for (auto& [id, w] : a->widgets)
            if (((fk::window(w.hwnd)->exStyle & plat::kExTopmost) != 0) != want) return false;
        return true;
    };
    auto belowOther = [&](bool want) {
        // Index 0 is the front window and larger numbers lie further back, so below the other
        // window means a larger index.
        for (auto& [id, w] : a->widgets)
            if ((fk::zIndex(w.hwnd) > fk::zIndex(other)) != want) return false;
        return true;
    };

    // Desktop: owned by the desktop window, at the bottom, and kept there.
    EXPECT_EQ(a->cfg.Layer, 0);
    for (auto& [id, w] : a->widgets) EXPECT_EQ(fk::window(w.hwnd)->owner, fk::ui().desktop);
    EXPECT_TRUE(belowOther(true));
    widget* cpu = widgetOf("cpu");
    fk::raise(cpu->hwnd);
    // The last index is one less than the number of windows.
    EXPECT_EQ(fk::zIndex(cpu->hwnd), fk::liveWindows() - 1) << "raised, it goes back to the bottom";

    a->cfg.Layer = 2;
    applyBehavior(*a);
    EXPECT_TRUE(topmostAll(true));
    EXPECT_TRUE(belowOther(false));
    // Ownership by the desktop window belongs to layer 0 alone and must be dropped on leaving it.
    for (auto& [id, w] : a->widgets) EXPECT_EQ(fk::window(w.hwnd)->owner, 0u);

    a->cfg.Layer = 1;
    applyBehavior(*a);
    EXPECT_TRUE(topmostAll(false));
    fk::raise(cpu->hwnd);
    EXPECT_EQ(fk::zIndex(cpu->hwnd), 0) << "a normal window comes forward";

    a->cfg.Layer = 0;
    applyBehavior(*a);
    EXPECT_TRUE(topmostAll(false));
    // The cpu widget was in front a moment ago, so this also shows that applyBehavior moves
    // windows back and does not only set flags.
    EXPECT_TRUE(belowOther(true));
    for (auto& [id, w] : a->widgets) EXPECT_EQ(fk::window(w.hwnd)->owner, fk::ui().desktop);

    // Edit mode lets the desktop layer's widgets come forward while editing.
    a->edit = true;
    applyBehavior(*a);
    fk::raise(cpu->hwnd);
    EXPECT_EQ(fk::zIndex(cpu->hwnd), 0);
}

TEST_F(AppTest, DesktopLayerWithoutADesktopWindowStillGoesToTheBottom) {
    // Set before the start, so the widgets are created with no window to own them and have to
    // reach the bottom by stacking order alone.
    fk::ui().desktop = 0;
    plat::Window other = plat::createWindow({"other", 0, {0, 0}, 50, 50, 0});
    start();
    for (auto& [id, w] : a->widgets) {
        EXPECT_EQ(fk::window(w.hwnd)->owner, 0u);
        EXPECT_GT(fk::zIndex(w.hwnd), fk::zIndex(other));
    }
}

TEST_F(AppTest, MonitorRemovedUnderAWidget) {
    fk::FakeMonitor second;
    second.info.area = {1920, 0, 3840, 1080};
    second.info.work = {1920, 0, 3840, 1040};
    // 144 against the base of 96 gives the scale of 1.5 expected below.
    second.dpi = 144;
    fk::ui().monitors.push_back(second);
    writeConfig(R"({"pieces":[
        {"id":1,"source":"cpu","parts":["label","value","graph"],"x":2500,"y":300,"placed":true},
        {"id":2,"source":"clock","parts":["label","value","graph"]}
      ],"next_id":3})");
    start();
    widget* cpu = &a->widgets.at(1);
    EXPECT_EQ(fk::window(cpu->hwnd)->rect.left, 2500);
    EXPECT_EQ(scaleFor(*a, *cpu), 1.5);

    fk::ui().monitors.pop_back();
    // The tick is what notices the missing monitor. The widget is then drawn at the remaining
    // monitor's scale, and its picture must match the window's new width.
    fireTick();
    EXPECT_EQ(scaleFor(*a, *cpu), 1) << "the nearest monitor's DPI";
    EXPECT_EQ(fk::lastFrame(cpu->hwnd)->width, fk::window(cpu->hwnd)->rect.width());

    // The next start shows it in a slot; the file keeps its place until moved.
    plat::Event end;
    end.type = plat::EventType::SessionEnding;
    // Ends the program in the orderly way, as at the end of a session, before the object is
    // destroyed.
    fk::send(end);
    a.reset();
    // Locks held by the ended program would remain in the fake and could make the next start look
    // like a second copy.
    fk::ui().heldLocks.clear();
    start();
    plat::IRect r = fk::window(a->widgets.at(1).hwnd)->rect;
    // The window lies on a monitor that exists, while the piece still holds x 2500.
    EXPECT_TRUE(plat::monitorFromRect(r, false));
    EXPECT_EQ(a->widgets.at(1).p->X, 2500);
}

TEST_F(AppTest, SurfaceIsReusedWhileTheSizeHolds) {
    start();
    widget* cpu = widgetOf("cpu");
    const uintptr_t handle = cpu->sf.s.handle;
    // With a handle of 0 the comparisons below would prove nothing.
    ASSERT_NE(handle, 0u);
    fireTick();
    EXPECT_EQ(cpu->sf.s.handle, handle);

    // The window system's pixels are the image's in B, G, R, A order.
    auto frame = fk::lastFrame(cpu->hwnd);
    // A reference into the fake's surface, to be used only until the size changes, because the old
    // surface is then released.
    const std::vector<uint8_t>& bgra = fk::ui().surfaces.at(handle);
    // Looks for the first pixel that is not fully transparent; comparing an empty one would not
    // show whether red and blure are swapped.
    size_t i = 0;
    while (i < frame->rgba.size() && frame->rgba[i + 3] == 0) i += 4;
    ASSERT_LT(i, frame->rgba.size());
    EXPECT_EQ(bgra[i], frame->rgba[i + 2]);
    EXPECT_EQ(bgra[i + 2], frame->rgba[i]);
    EXPECT_EQ(bgra[i + 3], frame->rgba[i + 3]);

    cpu->p->Size = 2;
    fireTick();
    EXPECT_NE(cpu->sf.s.handle, handle);
    // Still one surface for each of the six widgets: the smaller one was given back when the
    // larger was made.
    EXPECT_EQ(fk::liveSurfaces(), 6);
    auto big = fk::lastFrame(cpu->hwnd);
    EXPECT_GT(big->width, frame->width);

    const int presents = fk::ui().presents;
    cpu->sf.present(cpu->hwnd, Image(), 255, nullptr);
    EXPECT_EQ(fk::ui().presents, presents) << "an empty image presents nothing";
    fk::ui().failSurface = true;
    cpu->p->Size = 1;
    fireTick();
    EXPECT_EQ(fk::lastFrame(cpu->hwnd)->width, big->width) << "the window keeps its last image";
    // The old surface is released before the new one is made, so a failure leaves this widget with
    // none. The window still shows the last picture presented to it.
    EXPECT_EQ(fk::liveSurfaces(), 5);
}

TEST_F(AppTest, AFullScreenProgramStopsTheDrawingOfWidgetsUnderIt) {
    start();
    fireTick();
    struct row {
        int layer;
        bool drawnUnderIt;
    };
    // Layers 0 and 1 lie under a full-screen program, so drawing them would be wasted. Layer 2 is
    // topmost and stays visible.
    for (const row& r : {row{0, false}, row{1, false}, row{2, true}}) {
        a->cfg.Layer = r.layer;
        applyBehavior(*a);
        fk::ui().fullScreen = fk::ui().monitors[0].info.area;
        fk::clearCalls();
        const int before = fk::ui().presents;
        // A second passes so that the clock has something new to draw; without it, no drawing
        // would prove nothing.
        advance(std::chrono::seconds(1));
        fireTick();
        animTick(*a);
        EXPECT_EQ(fk::ui().presents > before, r.drawnUnderIt) << "layer " << r.layer;
        // While the program fills the screen, the widgets must not restack, activate or show
        // windows, which could disturb it.
        for (const std::string& call : fk::calls()) {
            EXPECT_FALSE(call.starts_with("setZOrder") || call.starts_with("activateWindow") ||
                         call.starts_with("showWindow"))
                << "layer " << r.layer << ": " << call;
        }
        // The program leaves: the next tick draws everything again, and
        // shows every picture that changed meanwhile. The windows kept the
        // others.
        fk::ui().fullScreen.reset();
        const int still = fk::ui().presents;
        // Holding the shared pointers keeps the old pictures alive, so a new one cannot reuse an
        // address and pass for unchanged.
        std::map<int64_t, std::shared_ptr<Image>> shown;
        for (auto& [id, w] : a->widgets) shown[id] = w.out.Img;
        advance(std::chrono::seconds(1));
        fireTick();
        int changed = 0;
        for (auto& [id, w] : a->widgets) changed += w.out.Img != shown[id];
        EXPECT_GE(changed, 1) << "the clock's seconds";
        // Exactly one present for each changed picture: an unchanged one is not sent again.
        EXPECT_EQ(fk::ui().presents - still, changed);
    }
}

TEST_F(AppTest, AFullScreenProgramOnAnotherMonitorCoversNothing) {
    fk::ui().monitors.push_back({{{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, false}, 96});
    start();
    // The full-screen area is the second monitor's, while all the widgets sit on the first.
    fk::ui().fullScreen = fk::ui().monitors[1].info.area;
    fireTick();
    for (auto& [id, w] : a->widgets) EXPECT_FALSE(w.covered) << w.p->Source;
}

TEST_F(AppTest, ShowDesktopLeavesTheDesktopLayerInSight) {
    start();
    fk::showDesktop();
    for (auto& [id, w] : a->widgets) EXPECT_TRUE(fk::window(w.hwnd)->visible) << w.p->Source;

    // After a shell restart the desktop window is a new one; the widgets follow it.
    fk::ui().desktop = 0x20;
    plat::Event e;
    e.type = plat::EventType::Registered;
    e.window = a->main;
    // The message number is the one the program registered at run time, so the test takes it from
    // the app.
    e.message = a->msgTaskbarCreated;
    fk::send(e);
    fk::showDesktop();
    for (auto& [id, w] : a->widgets) EXPECT_TRUE(fk::window(w.hwnd)->visible) << w.p->Source;

    // The normal layer is hidden with every other window.
    a->cfg.Layer = 1;
    applyBehavior(*a);
    fk::showDesktop();
    for (auto& [id, w] : a->widgets) EXPECT_FALSE(fk::window(w.hwnd)->visible) << w.p->Source;
}
