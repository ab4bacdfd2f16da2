// The mouse on a widget: the move threshold, snapping, resizing, zooming,
// detaching a part and dropping it back, and the cursor shapes.
#include <cmath>
#include <filesystem>

#include "app/interaction.h"
#include "app/widgets.h"
#include "app_fixture.h"

namespace {

// Drives the widgets through events of the fake window system, as a real mouse would, and compares
// window places with the stored pieces.
class InteractionTest : public AppTest {
protected:
    // Two CPU pieces and a clock, placed away from each other and from the
    // work area's edges, so only what a test moves can snap.
    app& startThree(double dpi = 96) {
        // Set before the program starts, so the windows are created at this DPI.
        fk::ui().monitors[0].dpi = dpi;
        writeConfig(R"({"pieces":[
            {"id":1,"source":"cpu","parts":["label","value","graph"],"x":300,"y":300,"placed":true},
            {"id":2,"source":"cpu","parts":["label","value","graph"],"x":900,"y":600,"placed":true},
            {"id":3,"source":"clock","parts":["label","value","graph"],"x":900,"y":200,"placed":true}
          ],"next_id":3})");
        return start();
    }
    widget& w(int64_t id) { return a->widgets.at(id); }
    plat::IRect rect(const widget& x) { return fk::window(x.hwnd)->rect; }

    plat::Reply sendAt(plat::EventType type, widget& x, plat::Point screen, uint32_t mods = 0, int32_t wheel = 0) {
        // The global cursor moves along with the event, so both tell the same place. Event
        // coordinates are relative to the window, and since a drag moves that window, its
        // rectangle is read afresh for each event.
        fk::ui().cursor = screen;
        const plat::IRect r = rect(x);
        plat::Event e;
        e.type = type;
        e.window = x.hwnd;
        e.x = screen.x - r.left;
        e.y = screen.y - r.top;
        e.mods = mods;
        e.wheel = wheel;
        return fk::send(e);
    }
    void press(widget& x, plat::Point at) { sendAt(plat::EventType::MouseDown, x, at); }
    void moveTo(widget& x, plat::Point at) { sendAt(plat::EventType::MouseMove, x, at); }
    void release(widget& x, plat::Point at) { sendAt(plat::EventType::MouseUp, x, at); }
    // Press at `from`, move by (dx, dy), release.
    void drag(widget& x, plat::Point from, int32_t dx, int32_t dy) {
        press(x, from);
        moveTo(x, {from.x + dx, from.y + dy});
        release(x, {from.x + dx, from.y + dy});
    }
    void zoom(widget& x, int32_t wheel) {
        const plat::IRect r = rect(x);
        sendAt(plat::EventType::Wheel, x, {r.left + 5, r.top + 5}, plat::kModCtrl, wheel);
    }
    plat::Point centre(const widget& x) {
        const plat::IRect r = fk::window(x.hwnd)->rect;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Drawn rectangles are relative to the widget's window; adding the window's corner gives the
    // screen point that sendAt takes.
    static plat::Point centreOf(const plat::IRect& r, const Rect& in) {
        return {r.left + int32_t(in.X + in.W / 2), r.top + int32_t(in.Y + in.H / 2)};
    }
    void editMode() {
        // The tests read the grips and the resize corner from the widget's last output, so it is
        // drawn again once the flag is set.
        a->edit = true;
        renderAll(*a);
    }
    std::string saved() { return std::filesystem::exists(cfgFile()) ? ReadAll(cfgFile()) : std::string(); }
};

}  // namespace

TEST_F(InteractionTest, MoveStartsAtTheDpiScaledThreshold) {
    struct row {
        double dpi;
        int32_t below, at;
    };
    // The threshold is 4 pixels at 96 DPI and 4 x 144 / 96 = 6 at 144 DPI; each row has the last
    // distance that is still a click and the first that moves.
    for (const row& r : {row{96, 3, 4}, row{144, 5, 6}}) {
        startThree(r.dpi);
        widget& x = w(1);
        const plat::IRect before = rect(x);
        const plat::Point from = centre(x);
        press(x, from);
        moveTo(x, {from.x + r.below, from.y});
        EXPECT_EQ(rect(x), before) << r.dpi << " DPI: " << r.below << " pixels is a click";
        moveTo(x, {from.x, from.y + r.at});
        // The window follows by the full distance from the press, so the pixels spent reaching the
        // threshold are not lost.
        EXPECT_EQ(rect(x).top, before.top + r.at) << r.dpi << " DPI";
        release(x, {from.x, from.y + r.at});
        EXPECT_EQ(x.p->Y, before.top + r.at);
        EXPECT_EQ(a->drag.mode, dragState::None);
        // DPI is fixed at start, so each row needs a new machine. The program goes before the fake
        // platform it runs on, in the same order as in TearDown.
        a.reset();
        fk::reset();
        SetUp();
    }
}

TEST_F(InteractionTest, AClickThatDoesNotMoveSavesNothing) {
    startThree();
    // Start-up may have written the file; once it is removed, its return would mean that the click
    // saved.
    std::filesystem::remove(cfgFile());
    const plat::Point at = centre(w(1));
    press(w(1), at);
    moveTo(w(1), {at.x + 2, at.y + 2});
    release(w(1), {at.x + 2, at.y + 2});
    EXPECT_FALSE(std::filesystem::exists(cfgFile()));
}

TEST_F(InteractionTest, SnapsWithinTwelvePixelsOfTheGapBesideAnotherWidgetUnlessShiftIsHeld) {
    struct row {
        int32_t off;  // the proposed left edge minus (other's right + gap)
        bool shift;
        int32_t wantOff;
    };
    // 12 pixels to either side are pulled onto the gap and end at 0, while 13 stay 13. With Shift
    // even 3 pixels, well within reach, are left alone.
    for (const row& r : {row{12, false, 0}, row{13, false, 13}, row{-12, false, 0}, row{3, true, 3}}) {
        startThree();
        widget& still = w(1);
        widget& moving = w(2);
        if (r.shift) fk::ui().keys.insert(plat::kKeyShift);
        // The gap beside a widget is 10 pixels at scale 1; the row's offset is added to that ideal
        // place.
        const int32_t target = rect(still).right + 10 + r.off;
        const plat::IRect from = rect(moving);
        // The vertical place lines up with nothing but the other's top.
        drag(moving, centre(moving), target - from.left, rect(still).top + 40 - from.top);
        EXPECT_EQ(rect(moving).left - (rect(still).right + 10), r.wantOff) << r.off << (r.shift ? " with Shift" : "");
        EXPECT_EQ(moving.p->X, rect(moving).left);
        a.reset();
        fk::reset();
        SetUp();
    }
}

TEST_F(InteractionTest, MovesAWidgetWhoseMonitorWentAwayAndSavesWhenCaptureIsLost) {
    startThree();
    widget& x = w(1);
    const plat::Point from = centre(x);
    press(x, from);
    // The monitor vanishes in the middle of the drag, so the next move has no work area to snap to
    // and must still follow the mouse.
    fk::ui().monitors.clear();
    moveTo(x, {from.x + 50, from.y + 20});
    // Something else takes the mouse before the button comes up.
    plat::setCapture(w(3).hwnd);
    // Losing the capture ends the drag just as a release does: the place reached is stored in the
    // piece and saved, since no button-up will arrive.
    EXPECT_EQ(a->drag.mode, dragState::None);
    EXPECT_EQ(x.p->X, 300 + 50);
    EXPECT_NE(saved().find("\"x\": 350"), std::string::npos) << saved();
}

TEST_F(InteractionTest, ALockedWidgetDoesNotMoveOutsideEditMode) {
    startThree();
    a->cfg.Locked = true;
    const plat::IRect before = rect(w(1));
    drag(w(1), centre(w(1)), 100, 0);
    EXPECT_EQ(rect(w(1)), before);
    EXPECT_EQ(fk::ui().capture, 0u);
}

TEST_F(InteractionTest, ResizeStopsAtTheSmallestPiece) {
    startThree();
    editMode();
    widget& x = w(1);
    ASSERT_GT(x.out.Size.W, 0);
    const plat::Point grip = centreOf(rect(x), x.out.Size);
    press(x, grip);
    EXPECT_EQ(a->drag.mode, dragState::Resize);
    // Growing first shows that the corner follows the mouse, so the limits below are not merely a
    // resize that never began.
    moveTo(x, {grip.x + 40, grip.y + 30});
    const double grownW = x.p->W;
    EXPECT_GT(grownW, 100);
    // 900 pixels back would make both sides negative; they stop at 70 x 36, and the release saves
    // that size.
    moveTo(x, {grip.x - 900, grip.y - 900});
    EXPECT_EQ(x.p->W, 70);
    EXPECT_EQ(x.p->H, 36);
    release(x, {grip.x - 900, grip.y - 900});
    EXPECT_NE(saved().find("\"w\": 70"), std::string::npos);
}

TEST_F(InteractionTest, CtrlWheelZoomsInFivePercentStepsAndStoresOneAsNoZoom) {
    startThree();
    widget& x = w(1);
    struct step {
        int32_t wheel;
        double size;
    };
    // 1.05, 1.1025 -> 1.1, 1.155 -> 1.15; then back down to 1.
    for (const step& s : {step{120, 1.05}, step{120, 1.1}, step{120, 1.15}, step{-120, 1.1}, step{-120, 1.05},
                          step{-120, 0}, step{-120, 0.95}, step{120, 0}}) {
        // A stored 0 means a factor of 1, which both directions must reach: down from 1.05, and up
        // from 0.95, where 0.95 x 1.05 = 0.9975 rounds to 1.
        zoom(x, s.wheel);
        EXPECT_DOUBLE_EQ(x.p->Size, s.size) << s.wheel;
    }
    // Wheel steps come in quick runs, so the write waits for a timer instead of happening at each
    // step.
    EXPECT_TRUE(fk::timerArmed(a->main, kSaveTimer)) << "the deferred save is armed";
    // One event worth a hundred steps runs far past the range and stops at 3; the same downwards
    // stops at 0.4.
    zoom(x, 120 * 100);
    EXPECT_DOUBLE_EQ(x.p->Size, 3);
    zoom(x, -120 * 100);
    EXPECT_DOUBLE_EQ(x.p->Size, 0.4);
    // Without Ctrl, or locked outside edit mode, the wheel is the system's.
    EXPECT_FALSE(sendAt(plat::EventType::Wheel, x, centre(x), 0, 120));
    a->cfg.Locked = true;
    zoom(x, 120);
    EXPECT_DOUBLE_EQ(x.p->Size, 0.4);
}

TEST_F(InteractionTest, DetachedPartRejoinsWhenDroppedOnItsSourceInEditMode) {
    startThree();
    editMode();
    widget& src = w(1);
    ASSERT_TRUE(src.out.Grips.count("graph"));
    const plat::Point grip = centreOf(rect(src), src.out.Grips.at("graph"));
    // The counter is raised before it is used, so the next piece gets NextID + 1. It has to be
    // worked out before the press, which raises the counter.
    const int64_t id = a->cfg.NextID + 1;
    press(src, grip);
    // Pressing on a grip detaches at once, without waiting for the move threshold.
    ASSERT_EQ(a->drag.mode, dragState::Detach);
    EXPECT_EQ(a->drag.tgt, id);
    EXPECT_EQ(a->sel, id);
    EXPECT_EQ(src.p->Parts, (std::vector<std::string>{"label", "value"}));
    widget& part = w(id);
    EXPECT_EQ(part.p->Parts, (std::vector<std::string>{"graph"}));
    const plat::IRect at = rect(part);
    // The events keep going to the source, whose window took the press, while the piece named by
    // drag.tgt is the one that moves.
    moveTo(src, {grip.x + 300, grip.y + 250});
    EXPECT_EQ(rect(part).left, at.left + 300);
    release(src, {grip.x + 300, grip.y + 250});
    EXPECT_EQ(a->drag.mode, dragState::None);
    EXPECT_EQ(part.p->X, at.left + 300);
    EXPECT_NE(saved().find("\"id\": " + std::to_string(id)), std::string::npos);

    // Dropped back onto the widget it came from.
    const plat::Point from = centre(part);
    const plat::Point onto = centre(src);
    // The drop joins the part to its source and removes its widget, so the reference to it is dead
    // from here on and the checks use the id.
    drag(part, from, onto.x - from.x, onto.y - from.y);
    EXPECT_FALSE(a->widgets.count(id));
    EXPECT_EQ(src.p->Parts, (std::vector<std::string>{"label", "value", "graph"}));
    // The source has a part more than before, so its stored width is dropped and the default
    // applies again.
    EXPECT_EQ(src.p->W, 0);
    EXPECT_EQ(a->cfg.Pieces->size(), 3u);
    EXPECT_EQ(a->sel, 1);
    EXPECT_EQ(saved().find("\"id\": " + std::to_string(id)), std::string::npos);
}

TEST_F(InteractionTest, DropsThatDoNotRejoin) {
    startThree();
    editMode();
    const int64_t id = a->cfg.NextID + 1;
    // The new piece has to have a window before it can be dragged, so the widgets are brought in
    // line with the config first.
    detachInPlace(*a, *w(1).p, "graph");
    syncWidgets(*a);
    ASSERT_TRUE(a->widgets.count(id));
    // Onto a widget of another source.
    plat::Point from = centre(w(id)), onto = centre(w(3));
    drag(w(id), from, onto.x - from.x, onto.y - from.y);
    EXPECT_TRUE(a->widgets.count(id));
    // Onto its source, outside edit mode.
    a->edit = false;
    // The first drop moved the part, so its centre is taken again. Source and place would now
    // allow rejoining; only edit mode is missing.
    from = centre(w(id)), onto = centre(w(1));
    drag(w(id), from, onto.x - from.x, onto.y - from.y);
    EXPECT_TRUE(a->widgets.count(id));
    EXPECT_EQ(w(1).p->Parts, (std::vector<std::string>{"label", "value"}));
}

TEST_F(InteractionTest, DetachInPlacePutsThePartBesideItsSource) {
    startThree();
    // Changed after start-up, so the window keeps its rectangle while the gap beside it grows to
    // 10 x 1.5 = 15.
    a->cfg.Scale = 1.5;
    const plat::IRect r = rect(w(1));
    const int64_t id = a->cfg.NextID + 1;
    detachInPlace(*a, *w(1).p, "label");
    const PieceCfg& np = *a->cfg.Pieces->back();
    EXPECT_EQ(np.ID, id);
    EXPECT_EQ(np.Parts, (std::vector<std::string>{"label"}));
    EXPECT_EQ(np.X, r.right + 15);
    EXPECT_EQ(np.Y, r.top);
    EXPECT_TRUE(np.Placed);
    EXPECT_EQ(w(1).p->Parts, (std::vector<std::string>{"value", "graph"}));
    EXPECT_EQ(a->sel, id);
}

TEST_F(InteractionTest, TheLastPartNeverDetaches) {
    writeConfig(R"({"pieces":[{"id":1,"source":"cpu","parts":["graph"],"x":300,"y":300,"placed":true}],"next_id":1})");
    start();
    editMode();
    widget& x = w(1);
    EXPECT_TRUE(x.out.Grips.empty());
    // Both ways of detaching are tried, since a caller can reach them without a grip; each must
    // refuse, or the source would be left with no parts.
    startDetach(*a, x, "graph");
    detachInPlace(*a, *x.p, "graph");
    detachInPlace(*a, *x.p, "value");  // not shown
    EXPECT_EQ(a->cfg.Pieces->size(), 1u);
    EXPECT_EQ(a->drag.mode, dragState::None);
    EXPECT_EQ(x.p->Parts, (std::vector<std::string>{"graph"}));
}

TEST_F(InteractionTest, CursorFollowsWhatLiesUnderThePointer) {
    startThree();
    widget& x = w(1);
    auto cursorAt = [&](plat::Point screen) {
        // Set back first, so that a shape left by an earlier question cannot pass for an answer.
        // An empty reply leaves the cursor to the system, which counts as the arrow here.
        fk::ui().cursorShape = plat::Cursor::Arrow;
        plat::Reply r = sendAt(plat::EventType::SetCursor, x, screen);
        return r ? fk::ui().cursorShape : plat::Cursor::Arrow;
    };
    EXPECT_EQ(cursorAt(centre(x)), plat::Cursor::Move);
    a->cfg.Locked = true;
    EXPECT_EQ(cursorAt(centre(x)), plat::Cursor::Arrow) << "locked: the system's cursor";
    editMode();
    EXPECT_EQ(cursorAt(centreOf(rect(x), x.out.Size)), plat::Cursor::SizeNWSE);
    EXPECT_EQ(cursorAt(centreOf(rect(x), x.out.Grips.at("value"))), plat::Cursor::Hand);
    // A point near the left edge at half height, away from the corner and the grips. The lock is
    // still on, but edit mode overrides it.
    EXPECT_EQ(cursorAt({rect(x).left + 3, rect(x).top + rect(x).height() / 2}), plat::Cursor::Move);
}

TEST_F(InteractionTest, SelectingInEditModeRedrawsTheOldAndTheNewSelection) {
    startThree();
    editMode();
    select_(*a, 1);
    const int before = fk::ui().presents;
    select_(*a, 1);
    EXPECT_EQ(fk::ui().presents, before) << "selecting the selection again draws nothing";
    select_(*a, 2);
    // One present is for the widget that loses its selection mark and one for the widget that
    // gains it; the third is not drawn.
    EXPECT_EQ(fk::ui().presents, before + 2);
}
