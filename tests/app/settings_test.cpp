// The settings window on the fake window system: where it opens, hover,
// presses and releases, slider drags, keys, DPI, and the ways it is opened
// and closed from the rest of the program.
#include <cmath>
#include <filesystem>

#include "app/commands.h"
#include "app/main_events.h"
#include "app/settings.h"
#include "app/widgets.h"
#include "app_fixture.h"

namespace {

using plat::EventType;

// Windows starts the programs listed under this key when the user signs in. The path is relative
// to the hive, which the startup test gives separately.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// One CPU piece at a place of its own.
constexpr const char* kOnePiece = R"({"pieces":[
    {"id":1,"source":"cpu","parts":["label","value","graph"],"hue":-1,"x":300,"y":300,"placed":true}
  ],"next_id":1})";

// Public: the tables of cases reach it from lambdas.
class SettingsTest : public AppTest {
public:
    using AppTest::a;

    // The file has to be written before start(), which loads it.
    app& startOne() {
        writeConfig(kOnePiece);
        return start();
    }

    // Valid only while the window is open, and so are hwnd(), rect() and hit(). Tests that close
    // the window copy the handle first.
    settingsWin& win() { return *a->set; }
    plat::Window hwnd() { return a->set->hwnd; }
    plat::IRect rect() { return fk::window(hwnd())->rect; }

    // Searches the regions of the latest render. They move with the page and the scale, so look a
    // control up again after either changes. An unknown id records a failure and returns an empty
    // region, so the test can go on.
    const Hit& hit(std::string_view id) {
        for (const Hit& h : win().hits)
            if (h.ID == id) return h;
        ADD_FAILURE() << "no hit " << id;
        static const Hit none;
        return none;
    }
    plat::Point centre(std::string_view id) {
        const Hit& h = hit(id);
        return {int32_t((h.X0 + h.X1) / 2), int32_t((h.Y0 + h.Y1) / 2)};
    }
    // A window pixel that no control covers: left of the page, under the
    // tabs' rule (at 96 DPI).
    plat::Point nowhere() { return {4, 81}; }
    // The x of a slider's track at fraction t.
    int32_t along(std::string_view id, double t) {
        const Hit& h = hit(id);
        // T0 and T1 are the ends of the track, which need not be the edges of the hit region. The
        // result is a whole pixel, so the fraction the slider sees can differ slightly from t.
        return int32_t(std::lround(h.T0 + t * (h.T1 - h.T0)));
    }

    // An event at a window pixel, with the cursor there.
    plat::Reply sendAt(EventType type, plat::Point p, bool nonClient = false) {
        // The event carries window pixels but the cursor is kept in screen pixels, so the window's
        // origin is added. Both must name the same spot, whichever of them the handler reads.
        const plat::IRect r = rect();
        fk::ui().cursor = {r.left + p.x, r.top + p.y};
        plat::Event e;
        e.type = type;
        e.window = hwnd();
        e.x = p.x;
        e.y = p.y;
        e.nonClient = nonClient;
        return fk::send(e);
    }
    // For events without a position; the fake cursor stays where it was.
    plat::Reply sendPlain(EventType type, int32_t key = 0) {
        plat::Event e;
        e.type = type;
        e.window = hwnd();
        e.key = key;
        return fk::send(e);
    }
    void click(std::string_view id) {
        // Taken once, before the press, so the release lands on the same pixel even if the press
        // draws the window anew.
        const plat::Point p = centre(id);
        sendAt(EventType::MouseDown, p);
        sendAt(EventType::MouseUp, p);
    }
    // Reads the file back, so a comparison with a->cfg shows whether a change was really saved.
    Config saved() { return LoadConfig(cfgFile()); }
    // A fresh machine for the next row of a table.
    void restart() {
        // The app goes first, while the fake windows it refers to still exist. Only then is the
        // fake system cleared and a new fixture set up.
        a.reset();
        fk::reset();
        SetUp();
    }
};

}  // namespace

TEST_F(SettingsTest, OpensCentredOnTheWorkAreaNearestTheCursor) {
    // The expected corner centres a window of 440 x 640 units in the work area. At 96 DPI that is
    // (1920 - 440) / 2 = 740 across and (1040 - 640) / 2 = 200 down. In the low area the sum gives
    // (600 - 640) / 2 = -20, above the top edge, so the top is held at 100 + 8. Beside the taskbar
    // the width is 1840, hence 700.
    struct row {
        const char* name;
        double dpi;
        plat::IRect work;  // of the second monitor, where the cursor is
        plat::Point want;
    } rows[] = {
        {"96 DPI", 96, {1920, 0, 3840, 1040}, {1920 + 740, 200}},
        // 660 x 960 pixels: 40 above and below.
        {"144 DPI", 144, {1920, 0, 3840, 1040}, {1920 + 630, 40}},
        // Too low for 640 units: held 8 pixels below the top.
        {"low work area", 96, {1920, 100, 3840, 700}, {1920 + 740, 108}},
        {"work area right of a taskbar", 96, {2000, 0, 3840, 1080}, {2000 + 700, 220}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        startOne();
        fk::FakeMonitor second;
        second.info.area = {1920, 0, 3840, 1080};
        second.info.work = r.work;
        second.dpi = r.dpi;
        fk::ui().monitors.push_back(second);
        fk::ui().systemDpi = r.dpi;
        // Inside the second monitor and its work area in every row, so opening on the first
        // monitor would fail the position check.
        fk::ui().cursor = {3000, 500};
        openSettings(*a, 0);
        ASSERT_TRUE(settingsOpen(*a));
        const fk::FakeWindow w = *fk::window(hwnd());
        EXPECT_EQ(w.title, "Pelmar Settings");
        EXPECT_EQ(w.exStyle, 0x80088u);
        EXPECT_EQ(w.owner, 0u);
        EXPECT_TRUE(w.visible);
        EXPECT_EQ(fk::ui().active, hwnd());
        EXPECT_EQ((plat::Point{w.rect.left, w.rect.top}), r.want);
        EXPECT_EQ(w.rect.width(), int32_t(std::ceil(440 * r.dpi / 96))) << "the window takes the image's size";
        restart();
    }
}

TEST_F(SettingsTest, AFailedCreationLeavesItClosedAndTheNextOpenWorks) {
    startOne();
    fk::ui().failCreateWindow = true;
    openSettings(*a, 3);
    EXPECT_FALSE(settingsOpen(*a));
    // The page asked for is remembered even though no window came up.
    EXPECT_EQ(a->settab, 3);
    fk::ui().failCreateWindow = false;
    // Counted after the failed attempt, so the check below covers both later calls together: the
    // first creates one window and the second creates none.
    const int before = fk::liveWindows();
    openSettings(*a, 3);
    ASSERT_TRUE(settingsOpen(*a));
    EXPECT_EQ(win().st.Tab, 3);
    // Opening again switches the page of the one window.
    openSettings(*a, 1);
    EXPECT_EQ(fk::liveWindows(), before + 1);
    EXPECT_EQ(win().st.Tab, 1);
    EXPECT_EQ(a->settab, 1);
}

TEST_F(SettingsTest, ADpiChangeRendersAtTheNewScaleWhereItStands) {
    startOne();
    openSettings(*a, 0);
    const plat::IRect before = rect();
    fk::ui().monitors[0].dpi = 144;
    plat::Event e;
    e.type = EventType::DpiChanged;
    e.window = hwnd();
    e.dpi = 144;
    // The suggested width equals the one expected, 440 x 1.5 = 660, so it is the corner that shows
    // whether the suggestion was followed.
    e.rect = {0, 0, 660, 900};  // suggested: not taken
    EXPECT_EQ(fk::send(e), 0);
    EXPECT_EQ(rect().left, before.left);
    EXPECT_EQ(rect().top, before.top);
    EXPECT_EQ(rect().width(), 660);
    EXPECT_EQ(hit("close").X0, 396 * 1.5) << "hits follow the scale";
}

TEST_F(SettingsTest, AMonitorRemovedWhileOpenLeavesAWorkingWindow) {
    startOne();
    fk::FakeMonitor second;
    second.info.area = second.info.work = {1920, 0, 3840, 1080};
    second.dpi = 144;
    fk::ui().monitors.push_back(second);
    fk::ui().cursor = {3000, 500};
    openSettings(*a, 0);
    ASSERT_EQ(rect().width(), 660);
    // No DPI event is sent for the removal, so the next render has to find out the scale for
    // itself.
    fk::ui().monitors.pop_back();
    renderAll(*a);
    EXPECT_EQ(rect().width(), 440) << "drawn at the DPI of the monitor now nearest";
    // The click takes its position from the regions just drawn. It works only if they were laid
    // out again at the smaller scale.
    click("tab:3");
    EXPECT_EQ(win().st.Tab, 3);

    fk::ui().monitors.clear();  // none left at all
    renderAll(*a);
    click("tab:1");
    EXPECT_EQ(win().st.Tab, 1);
}

TEST_F(SettingsTest, APressActsOnlyWhenReleasedOverTheSameControl) {
    startOne();
    openSettings(*a, 0);
    // Both controls leave a trace if they run: "done" closes the window and "reset" writes this
    // file.
    std::filesystem::remove(cfgFile());
    struct row {
        const char* name;
        std::string_view down, up;  // "" is a pixel outside every region
    } rows[] = {
        {"released over another control", "done", "reset"},
        {"released outside every region", "done", ""},
        {"pressed outside every region", "", "done"},
    };
    for (const row& r : rows) {
        sendAt(EventType::MouseDown, r.down.empty() ? nowhere() : centre(r.down));
        sendAt(EventType::MouseUp, r.up.empty() ? nowhere() : centre(r.up));
        ASSERT_TRUE(settingsOpen(*a)) << r.name;
        // The release forgets the pressed control even when nothing is run, so a later release
        // cannot complete an old press.
        EXPECT_TRUE(win().pressed.empty()) << r.name;
    }
    EXPECT_FALSE(std::filesystem::exists(cfgFile())) << "no command ran (reset would have saved)";
    // The counter-check: the same control does act when pressed and released in place, so the rows
    // above did not pass merely because it is dead.
    click("done");
    EXPECT_FALSE(settingsOpen(*a));
}

TEST_F(SettingsTest, HoverFollowsTheMouseAndClearsWhenItLeaves) {
    startOne();
    openSettings(*a, 0);
    sendAt(EventType::MouseMove, centre("reset"));
    EXPECT_EQ(win().st.Hover, "reset");
    EXPECT_TRUE(win().tracking);
    EXPECT_EQ(fk::ui().leaveTracked, hwnd());

    // The same control again draws nothing new.
    const int presents = fk::ui().presents;
    // One pixel to the right is still inside the control, so the hover does not change and no new
    // image is presented.
    sendAt(EventType::MouseMove, {centre("reset").x + 1, centre("reset").y});
    EXPECT_EQ(fk::ui().presents, presents);

    sendAt(EventType::MouseMove, centre("drag"));
    EXPECT_EQ(win().st.Hover, "") << "the title area is never hovered";
    sendAt(EventType::MouseMove, centre("edit"));
    EXPECT_EQ(win().st.Hover, "edit");

    sendPlain(EventType::MouseLeave);
    EXPECT_EQ(win().st.Hover, "");
    EXPECT_FALSE(win().tracking);
    // One image for each change of hover: from "reset" to none, from none to "edit", and from
    // "edit" to none.
    EXPECT_EQ(fk::ui().presents, presents + 3);
    // Cleared by hand, so the handle found afterwards can only come from a new request. The
    // request must be made even where the mouse enters over no control.
    fk::ui().leaveTracked = 0;
    sendAt(EventType::MouseMove, nowhere());
    EXPECT_EQ(fk::ui().leaveTracked, hwnd()) << "armed again on the next entry";
}

TEST_F(SettingsTest, TheHandOverControlsAndTheTitleAreaMovesTheWindow) {
    startOne();
    openSettings(*a, 0);
    fk::ui().cursorShape = plat::Cursor::Arrow;
    // An empty reply leaves the cursor to the system, while 1 means the window has set it and the
    // system must not put its own back.
    EXPECT_EQ(sendAt(EventType::SetCursor, nowhere()), std::nullopt);
    EXPECT_EQ(fk::ui().cursorShape, plat::Cursor::Arrow);
    EXPECT_EQ(sendAt(EventType::SetCursor, centre("reset")), 1);
    EXPECT_EQ(fk::ui().cursorShape, plat::Cursor::Hand);

    // Hit tests carry screen points.
    auto hitTest = [&](plat::Point p) {
        plat::Event e;
        e.type = EventType::HitTest;
        e.window = hwnd();
        // Unlike the mouse events of sendAt, a hit test is given in screen pixels, so the window's
        // corner is added here.
        e.x = rect().left + p.x;
        e.y = rect().top + p.y;
        return fk::send(e);
    };
    EXPECT_EQ(hitTest({10, 10}), plat::kHitCaption);
    // The button lies within the draggable strip. If the caption won here, the system would start
    // a move and the button would never get its click.
    EXPECT_EQ(hitTest(centre("close")), plat::kHitClient) << "the close button is over the title area";
    EXPECT_EQ(hitTest(nowhere()), plat::kHitClient);
}

TEST_F(SettingsTest, EscapeClosesAndOtherKeysAreLeftAlone) {
    startOne();
    openSettings(*a, 2);
    // Kept because hwnd() can no longer be asked once Escape has closed the window.
    const plat::Window w = hwnd();
    EXPECT_EQ(sendPlain(EventType::KeyDown, 'A'), std::nullopt);
    EXPECT_TRUE(settingsOpen(*a));
    EXPECT_EQ(sendPlain(EventType::KeyDown, plat::kKeyEscape), 0);
    EXPECT_FALSE(settingsOpen(*a));
    EXPECT_FALSE(fk::window(w));
    EXPECT_EQ(a->settab, 2) << "reopens on the last page";

    // Events still on their way to the old window are the system's.
    plat::Event late;
    late.type = EventType::MouseUp;
    late.window = w;
    EXPECT_EQ(fk::send(late), std::nullopt);
}

TEST_F(SettingsTest, SlidersClampAtTheirEndsAndSaveOnlyOnRelease) {
    // The member pointer lets one loop read the same field from the live and from the saved
    // configuration. The last row runs backwards: the slider goes towards transparent while the
    // field holds opacity, so its left end is 1 and its right end 0.15.
    struct row {
        const char* id;
        double Config::*field;
        double atLeft, atRight;
    } rows[] = {
        {"s:scale", &Config::Scale, 0.6, 2},
        {"s:hue", &Config::Hue, 0, 360},
        {"s:trans", &Config::Opacity, 1, 0.15},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.id);
        startOne();
        // Switched on so that the hue row has something to turn off.
        a->cfg.StyleColors = true;
        openSettings(*a, 0);
        const std::string before = ReadAll(cfgFile());
        const plat::Point start = centre(r.id);
        sendAt(EventType::MouseDown, start);
        EXPECT_EQ(win().st.Active, r.id);
        EXPECT_EQ(fk::ui().capture, hwnd());
        if (std::string_view(r.id) == "s:hue") {
            EXPECT_FALSE(a->cfg.StyleColors) << "off as soon as pressed";
        }
        // Far outside the window on both axes. With the mouse captured the drag goes on, and only
        // the horizontal position counts.
        sendAt(EventType::MouseMove, {-5000, start.y + 300});
        EXPECT_DOUBLE_EQ(a->cfg.*r.field, r.atLeft);
        sendAt(EventType::MouseMove, {5000, start.y});
        EXPECT_DOUBLE_EQ(a->cfg.*r.field, r.atRight);
        EXPECT_EQ(ReadAll(cfgFile()), before) << "nothing saved while dragging";

        // Moves back from the end first, so the value saved on release is one from the middle of
        // the track.
        sendAt(EventType::MouseMove, {along(r.id, 0.37), start.y});
        sendAt(EventType::MouseUp, {along(r.id, 0.37), start.y});
        EXPECT_EQ(win().st.Active, "");
        EXPECT_EQ(fk::ui().capture, 0u);
        EXPECT_DOUBLE_EQ(saved().*r.field, a->cfg.*r.field);
        restart();
    }
    // Scale keeps steps of 0.05: 0.6 + 0.37 x 1.4 = 1.118.
    startOne();
    openSettings(*a, 0);
    sendAt(EventType::MouseDown, {along("s:scale", 0.37), centre("s:scale").y});
    sendAt(EventType::MouseUp, {along("s:scale", 0.37), centre("s:scale").y});
    EXPECT_DOUBLE_EQ(saved().Scale, 1.1);
}

TEST_F(SettingsTest, PieceSlidersNeedTheSelectedPiece) {
    startOne();
    a->sel = 1;
    openSettings(*a, 1);
    PieceCfg& p = *a->cfg.Pieces->front();
    // 100 % is stored as the default size.
    const int32_t y = centre("s:psize").y;
    // At 0.7 the size is about 0.4 + 0.7 x 2.6 = 2.22, clearly not the default, so the 0 checked
    // later must come from the move.
    sendAt(EventType::MouseDown, {along("s:psize", 0.7), y});
    EXPECT_NE(p.Size, 0);
    // Solves 0.4 + 2.6 x t = 1 for t, the spot on the track that means 100 %.
    sendAt(EventType::MouseMove, {along("s:psize", (1 - 0.4) / 2.6), y});
    sendAt(EventType::MouseUp, {along("s:psize", (1 - 0.4) / 2.6), y});
    EXPECT_EQ(p.Size, 0);
    EXPECT_EQ(saved().Pieces->front()->Size, 0);

    // The selection goes while the page still shows the piece's hue.
    const plat::Point hue = centre("s:phue");
    a->sel = 0;
    sendAt(EventType::MouseDown, hue);
    EXPECT_EQ(win().st.Active, "");
    EXPECT_EQ(fk::ui().capture, 0u);
    EXPECT_EQ(p.Hue, -1);
}

TEST_F(SettingsTest, ADragThatLosesTheMouseOrTheWindowIsStillSaved) {
    // The lambdas capture nothing, so they fit a plain function pointer and get the test as their
    // argument.
    struct row {
        const char* name;
        void (*interrupt)(SettingsTest&);
    } rows[] = {
        {"capture taken by another window", [](SettingsTest& t) { plat::setCapture(t.a->widgets.at(1).hwnd); }},
        {"Escape during the drag", [](SettingsTest& t) { t.sendPlain(EventType::KeyDown, plat::kKeyEscape); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        startOne();
        openSettings(*a, 0);
        const int32_t y = centre("s:shadow").y;
        sendAt(EventType::MouseDown, {along("s:shadow", 0.25), y});
        // No release is ever sent: the interruption itself has to end the drag and save the 0.25
        // set by the press.
        r.interrupt(*this);
        EXPECT_DOUBLE_EQ(saved().Shadow, 0.25);
        // Escape closes the window, so only the lost capture leaves one to check. There the drag
        // must be over as well as saved.
        if (settingsOpen(*a)) {
            EXPECT_EQ(win().st.Active, "");
            sendAt(EventType::MouseMove, {along("s:shadow", 0.9), y});
            EXPECT_DOUBLE_EQ(a->cfg.Shadow, 0.25) << "a move without the button moves no slider";
        }
        restart();
    }
}

TEST_F(SettingsTest, HoverStaysOnTheSliderWhileItIsDragged) {
    startOne();
    openSettings(*a, 0);
    sendAt(EventType::MouseMove, centre("s:sat"));
    sendAt(EventType::MouseDown, centre("s:sat"));
    // The mouse may leave the window while a button holds the capture, and the slider must stay
    // highlighted until the drag ends.
    sendPlain(EventType::MouseLeave);
    EXPECT_EQ(win().st.Hover, "s:sat");
    EXPECT_EQ(win().st.Active, "s:sat");
}

TEST_F(SettingsTest, EveryPageHandsItsControlsToTheDispatcher) {
    // Each row opens a page, clicks one control and looks for the effect of its command. A control
    // missing from its page fails in hit().
    struct row {
        int tab;
        const char* id;
        bool (*check)(SettingsTest&);
    } rows[] = {
        {0, "style:synth", [](SettingsTest& t) { return t.a->cfg.Style == "synth"; }},
        {0, "t:stylecolors", [](SettingsTest& t) { return !t.a->cfg.StyleColors; }},
        {0, "tab:3", [](SettingsTest& t) { return t.win().st.Tab == 3 && t.a->settab == 3; }},
        {1, "pstyle:glass", [](SettingsTest& t) { return t.a->cfg.Pieces->front()->Style == "glass"; }},
        {1, "ppart:label", [](SettingsTest& t) { return !t.a->cfg.Pieces->front()->Has("label"); }},
        {1, "pdup", [](SettingsTest& t) { return t.a->cfg.Pieces->size() == 2; }},
        {2, "add:ram",
         [](SettingsTest& t) { return t.a->cfg.Pieces->back()->Source == "ram" && t.win().st.Tab == 1; }},
        {3, "t:lock", [](SettingsTest& t) { return t.a->cfg.Locked; }},
        {3, "t:tray", [](SettingsTest& t) { return t.a->cfg.HideTray && !fk::ui().tray.shown; }},
        {3, "t:secs", [](SettingsTest& t) { return !t.a->cfg.ShowSeconds; }},  // on by default
        {3, "adapter", [](SettingsTest& t) { return t.a->cfg.Adapter == "Ethernet"; }},
        {3, "watchlist", [](SettingsTest&) { return fk::sys().opened.size() == 1; }},
        {3, "openlog", [](SettingsTest&) { return fk::sys().opened.size() == 1; }},
        {0, "edit", [](SettingsTest& t) { return t.a->edit; }},
        {4, "close", [](SettingsTest& t) { return !settingsOpen(*t.a); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.id);
        startOne();
        // The starting state some rows need: a selected piece for page 1, style colours that can
        // be switched off, and an adapter for the adapter control to choose.
        a->sel = 1;
        a->cfg.StyleColors = true;
        a->last.Adapters = {"Ethernet"};
        openSettings(*a, r.tab);
        click(r.id);
        EXPECT_TRUE(r.check(*this));
        restart();
    }
}

TEST_F(SettingsTest, TheLayerChipsOnTheSystemPage) {
    startOne();
    openSettings(*a, 3);
    // The order makes each click after the first ask for a layer other than the current one, so a
    // dead chip cannot pass.
    for (const char* id : {"z:2", "z:0", "z:1"}) {
        click(id);
        // The third character is the layer's digit: for "z:2" it is '2' - '0' = 2.
        EXPECT_EQ(a->cfg.Layer, id[2] - '0') << id;
    }
}

TEST_F(SettingsTest, TheStartupSwitchShowsTheStateReadBack) {
    startOne();
    const auto value = std::make_tuple(plat::Hive::CurrentUser, std::string(kRunKey), std::string("Pelmar"));
    // An entry with the right name but an integer type, to show that the name alone does not count
    // as registered.
    fk::sys().registry[value] = plat::RegValue{plat::RegValue::Integer};
    openSettings(*a, 3);
    EXPECT_FALSE(win().st.StartWithWin) << "a value that is no string is no registration";

    click("t:startup");
    EXPECT_TRUE(win().st.StartWithWin);
    // The path is stored in quotes, since Windows could otherwise split a path containing spaces.
    // Switching off deletes the entry instead of leaving it empty.
    EXPECT_EQ(fk::sys().registry.at(value).text, "\"" + a->exe + "\"");
    click("t:startup");
    EXPECT_FALSE(win().st.StartWithWin);
    EXPECT_FALSE(fk::sys().registry.count(value));

    // The switch shows what a new read of the registry finds, not what was clicked, so a failed
    // write leaves it off.
    fk::sys().registryWriteFails = true;
    click("t:startup");
    EXPECT_FALSE(win().st.StartWithWin) << "a key that cannot be written leaves it off";
    EXPECT_TRUE(saved().Pieces) << "the configuration is saved whole all the same";
}

TEST_F(SettingsTest, OpenedByDoubleClickTrayAndASecondStart) {
    startOne();
    // A double-click on a widget selects it and opens its page.
    widget& w = a->widgets.at(1);
    plat::Event dbl;
    dbl.type = EventType::DoubleClick;
    dbl.window = w.hwnd;
    dbl.x = dbl.y = 5;
    fk::send(dbl);
    ASSERT_TRUE(settingsOpen(*a));
    EXPECT_EQ(a->sel, 1);
    EXPECT_EQ(win().st.Tab, 1);
    // Compares addresses: the page works on the piece held by the configuration, not on a copy of
    // it.
    EXPECT_EQ(win().st.Sel, a->cfg.Pieces->front().get());

    // The tray's left click toggles it, on the last page.
    click("tab:2");
    plat::Event tray;
    tray.type = EventType::Tray;
    tray.window = a->main;
    tray.message = plat::kTrayLeftUp;
    // The same event is sent twice: the first finds the window open and closes it, the second
    // opens it again on page 2.
    fk::send(tray);
    EXPECT_FALSE(settingsOpen(*a));
    fk::send(tray);
    ASSERT_TRUE(settingsOpen(*a));
    EXPECT_EQ(win().st.Tab, 2);

    // A second start asks for it; an open window stays the one window.
    closeSettings(*a);
    plat::Event second;
    second.type = EventType::Registered;
    second.window = a->main;
    second.message = a->msgShowSettings;
    // Posted and pumped, so the request goes through the message queue instead of straight to the
    // handler as with send.
    fk::post(second);
    fk::pump();
    ASSERT_TRUE(settingsOpen(*a));
    EXPECT_EQ(win().st.Tab, 2);
    const plat::Window first = hwnd();
    fk::post(second);
    fk::pump();
    EXPECT_EQ(hwnd(), first);
}

TEST_F(SettingsTest, ADoubleClickOnAControlIsASecondPress) {
    startOne();
    openSettings(*a, 3);
    const plat::Point p = centre("t:secs");
    sendAt(EventType::MouseDown, p);
    sendAt(EventType::MouseUp, p);
    // In a double-click the system reports the second press as this event instead of a MouseDown.
    // If it were ignored, a fast second click on a switch would be lost and the setting would stay
    // off.
    sendAt(EventType::DoubleClick, p);
    sendAt(EventType::MouseUp, p);
    EXPECT_TRUE(a->cfg.ShowSeconds) << "toggled twice";
    // On the title area the system handles it.
    EXPECT_EQ(sendAt(EventType::DoubleClick, centre("drag"), true), std::nullopt);
}

TEST_F(SettingsTest, ExitClosesTheWindow) {
    startOne();
    openSettings(*a, 0);
    // Both checks are needed: the app must drop its record of the window, and the window itself
    // must be destroyed.
    const plat::Window w = hwnd();
    command(*a, "exit");
    EXPECT_FALSE(settingsOpen(*a));
    EXPECT_FALSE(fk::window(w));
}

TEST_F(SettingsTest, TheUpdatesPageShowsTheUpdateStateOnEveryRender) {
    startOne();
    a->upd.set("error", "no connection");
    openSettings(*a, 4);
    EXPECT_EQ(win().st.UpdState, "error");
    EXPECT_EQ(win().st.UpdMsg, "no connection");
    EXPECT_FALSE(win().st.Version.empty());
    // Changing the state draws nothing by itself here; the page picks it up at the next render.
    a->upd.set("current", "Up to date.");
    renderAll(*a);
    EXPECT_EQ(win().st.UpdState, "current");
    // The lookup is the real check, because hit() records a failure when the page has no such
    // control.
    EXPECT_EQ(hit("updcheck").ID, "updcheck") << "the page offers a check in both states";
}
