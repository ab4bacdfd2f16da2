// The tray icon: its picture's size, its tip every tick, hiding and showing
// it, new pictures after colour changes and a restarted shell.
#include <algorithm>

#include "app/commands.h"
#include "app/main_events.h"
#include "app/tray.h"
#include "app_fixture.h"

namespace {

// The sizes of the icons made since the call log was last cleared, as the
// fake recorded them ("16x16").
std::vector<std::string> iconsMade() {
    // The prefix is nine characters long, so substr(9) leaves just the size. Order and repeats are
    // kept, so comparing the whole vector also proves how many pictures were made.
    std::vector<std::string> out;
    for (const std::string& c : fk::calls())
        if (c.starts_with("makeIcon ")) out.push_back(c.substr(9));
    return out;
}

// Reads what the fake shell shows, not what the program tried to send, so a refused tip does not
// appear here.
std::string tip() { return fk::ui().tray.tip; }

}  // namespace

TEST_F(AppTest, TrayIconIsAddedAtStartWithTheProgramNameAsTip) {
    start();
    EXPECT_TRUE(a->trayShown);
    const fk::TrayState& t = fk::ui().tray;
    EXPECT_TRUE(t.shown);
    EXPECT_EQ(t.window, a->main);
    EXPECT_NE(t.icon, 0u);
    EXPECT_EQ(t.icon, a->trayIcon);
    // The name stands alone until the first tick brings readings.
    EXPECT_EQ(t.tip, "Pelmar");
}

TEST_F(AppTest, TrayPictureFollowsTheSmallIconSizeAndSystemDpi) {
    // The size is the small icon metric times DPI / 96: 16 at 144 gives 24, and 20 at 120 gives
    // 25. 16 at 480 would be 80 and is held to 64; a metric of 0 falls back to 16.
    struct {
        int32_t metric;
        double dpi;
        const char* size;
    } cases[] = {{16, 96, "16x16"}, {16, 144, "24x24"}, {16, 480, "64x64"}, {20, 120, "25x25"}, {0, 96, "16x16"}};
    for (const auto& c : cases) {
        fk::reset();
        // fk::reset() wipes the folders along with the rest of the fake, so they are pointed at
        // the test's directory again before start().
        fk::sys().roaming = dir / "roaming";
        fk::sys().local = dir / "local";
        fk::ui().smallIconSize = c.metric;
        fk::ui().systemDpi = c.dpi;
        start();
        // Start-up makes a picture of its own; clearing the log leaves just the one made by the
        // command.
        fk::clearCalls();
        command(*a, "t:stylecolors");  // a new picture
        EXPECT_EQ(iconsMade(), std::vector<std::string>{c.size}) << c.metric << " @ " << c.dpi;
        // The app goes before the next round's fk::reset() wipes the platform that its windows and
        // icon belong to.
        a.reset();
    }
}

TEST_F(AppTest, TipCarriesTheReadingsAfterEachTick) {
    start();
    fireTick();
    const std::string t = tip();
    EXPECT_TRUE(t.starts_with("Pelmar\nCPU 12% \u00b7 RAM 38% \u00b7 GPU ")) << t;
    EXPECT_NE(t.find("\n\u2193 "), std::string::npos) << t;
    EXPECT_NE(t.find("  \u2191 "), std::string::npos) << t;
    // Name, loads and rates make three lines, hence two line breaks.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 2) << "no flagged line without flagged connections";

    scriptReading({.cpu = 55});
    advance(std::chrono::seconds(1));
    fireTick();
    EXPECT_TRUE(tip().starts_with("Pelmar\nCPU 55% ")) << tip();
}

TEST_F(AppTest, TipIsSentOnlyWhenItsTextChanges) {
    // Counts attempts to set the tip, which is how an unchanged text that was sent again would
    // show up; the tip itself would look the same.
    const auto tipsSent = [] {
        const std::vector<std::string> calls = fk::calls();
        return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("traySetTip "); });
    };
    start();
    struct Step {
        const char* what;
        double cpu;
        bool shellRestarts;
        long sent;
    } steps[] = {
        {"the first readings", 12, false, 1},
        {"the same readings again", 12, false, 0},
        {"a new processor load", 40, false, 1},
        {"the same tip after the shell restarted, which showed the program name", 40, true, 1},
        {"and then the same again", 40, false, 0},
    };
    // The steps build on each other: each compares its text with the tip the step before left, so
    // their order matters.
    for (const Step& s : steps) {
        if (s.shellRestarts) {
            // Adding the icon again puts the program name back as its tip. The program must then
            // forget the text it last sent, or the unchanged 40% would count as already shown and
            // the name would stay.
            fk::ui().tray = {};
            plat::Event e;
            e.type = plat::EventType::Registered;
            e.message = a->msgTaskbarCreated;
            fk::send(e);
            ASSERT_EQ(tip(), "Pelmar");
        }
        scriptReading({.cpu = s.cpu});
        advance(std::chrono::seconds(1));
        // Cleared after the restart, so the count covers the tick alone.
        fk::clearCalls();
        fireTick();
        EXPECT_EQ(tipsSent(), s.sent) << s.what;
        EXPECT_TRUE(tip().starts_with("Pelmar\nCPU ")) << s.what << ": " << tip();
    }

    // A tip the shell refused is sent again on the next tick.
    fk::ui().shellRefusesTray = true;
    // The 70% text is refused on this tick, and the next tick has the same reading. If the refused
    // text were remembered as sent, the second tick would find no change and skip it.
    scriptReading({.cpu = 70});
    advance(std::chrono::seconds(1));
    fireTick();
    fk::ui().shellRefusesTray = false;
    fk::clearCalls();
    advance(std::chrono::seconds(1));
    fireTick();
    EXPECT_EQ(tipsSent(), 1);
    EXPECT_TRUE(tip().starts_with("Pelmar\nCPU 70% ")) << tip();
}

TEST_F(AppTest, TipWithoutReadingsShowsDashes) {
    // Drops the fixture's scripted readings, and the folders with them, so the folders are set
    // again.
    fk::resetSystem();
    fk::sys().roaming = dir / "roaming";
    fk::sys().local = dir / "local";
    start();
    fireTick();
    // A missing reading is a dash, never a zero. Each rate's dash keeps a space after it, so three
    // spaces stand before the up arrow instead of two.
    EXPECT_EQ(tip(), "Pelmar\nCPU \u2013 \u00b7 RAM \u2013 \u00b7 GPU \u2013\n\u2193 \u2013   \u2191 \u2013 ");
}

TEST_F(AppTest, FlaggedConnectionsAddAFourthLine) {
    start();
    // The count is set directly and the tip updated without a tick, since a tick refreshes the
    // data from the fake's readings.
    a->d.Flagged = 3;
    updateTrayTip(*a);
    EXPECT_TRUE(tip().ends_with("\n3 flagged connections")) << tip();
}

TEST_F(AppTest, HiddenTrayIsNeverAddedAndItsTipIsLeftAlone) {
    writeConfig(R"({"hide_tray":true})");
    start();
    EXPECT_FALSE(a->trayShown);
    EXPECT_FALSE(fk::ui().tray.shown);
    // No picture is made at all for a hidden tray, rather than one made and kept unused.
    EXPECT_EQ(fk::liveIcons(), 0);
    fk::clearCalls();
    fireTick();
    // The prefix covers adding, removing and changing the icon as well as its tip.
    for (const std::string& c : fk::calls()) EXPECT_FALSE(c.starts_with("tray")) << c;
}

TEST_F(AppTest, HidingAndShowingTheTrayMakesANewPicture) {
    start();
    const plat::Icon first = a->trayIcon;
    // One command toggles both ways. The choice reaches the file at once: the clock does not move
    // between the command and the check, so no deferred save could have written it.
    command(*a, "t:tray");
    EXPECT_FALSE(fk::ui().tray.shown);
    EXPECT_EQ(a->trayIcon, 0u);
    EXPECT_EQ(fk::liveIcons(), 0) << "the picture is destroyed";
    EXPECT_TRUE(LoadConfig(cfgFile()).HideTray);

    command(*a, "t:tray");
    EXPECT_TRUE(fk::ui().tray.shown);
    EXPECT_NE(a->trayIcon, 0u);
    EXPECT_NE(a->trayIcon, first);
    EXPECT_EQ(fk::ui().tray.icon, a->trayIcon);
    // The icon is added afresh, so the tip starts from the name again until the next tick.
    EXPECT_EQ(tip(), "Pelmar");
    EXPECT_EQ(fk::liveIcons(), 1);
}

TEST_F(AppTest, ColourChangesSwapThePictureAndDestroyTheOldOne) {
    start();
    for (const char* cmd : {"style:glass", "t:stylecolors"}) {
        // The old handle is kept to show the whole swap: the tray holds the new picture, the old
        // one is gone from the fake's icons, and one live icon remains, so repeated colour changes
        // do not pile up handles.
        const plat::Icon old = a->trayIcon;
        command(*a, cmd);
        EXPECT_NE(a->trayIcon, old) << cmd;
        EXPECT_EQ(fk::ui().tray.icon, a->trayIcon) << cmd;
        EXPECT_FALSE(fk::ui().icons.count(old)) << cmd;
        EXPECT_EQ(fk::liveIcons(), 1) << cmd;
    }
}

TEST_F(AppTest, RestartedShellGetsTheIconBack) {
    start();
    ASSERT_NE(a->msgTaskbarCreated, 0u);
    // The shell went away with its icon.
    fk::ui().tray = {};
    plat::Event e;
    e.type = plat::EventType::Registered;
    e.message = a->msgTaskbarCreated;
    // The event has no window set and is still handled as the main window's.
    fk::send(e);
    EXPECT_TRUE(fk::ui().tray.shown);
    EXPECT_EQ(fk::ui().tray.icon, a->trayIcon);
    EXPECT_EQ(fk::ui().tray.tip, "Pelmar");
}

TEST_F(AppTest, ShellThatIsNotRunningAtStartGetsTheIconWhenItAnnouncesItself) {
    fk::ui().shellRefusesTray = true;
    start();
    EXPECT_FALSE(fk::ui().tray.shown);
    fireTick();  // the tip has nowhere to go; nothing breaks
    fk::ui().shellRefusesTray = false;
    plat::Event e;
    e.type = plat::EventType::Registered;
    e.message = a->msgTaskbarCreated;
    // The shell's announcement makes the program try again to add the icon it could not add at
    // start.
    fk::send(e);
    EXPECT_TRUE(fk::ui().tray.shown);
    EXPECT_NE(fk::ui().tray.icon, 0u);
}

TEST_F(AppTest, IconFailureStillAddsTheIconWithItsTip) {
    fk::ui().failIcon = true;
    start();
    EXPECT_TRUE(fk::ui().tray.shown);
    // Handle 0 means no picture. The icon is added all the same, so the tip and the clicks on it
    // do not depend on drawing having worked.
    EXPECT_EQ(fk::ui().tray.icon, 0u);
    fireTick();
    EXPECT_TRUE(tip().starts_with("Pelmar\nCPU ")) << tip();
}

TEST_F(AppTest, TrayIconIsRemovedWhenTheProgramCloses) {
    start();
    closeApp(*a);
    EXPECT_FALSE(fk::ui().tray.shown);
    EXPECT_EQ(fk::liveIcons(), 0);
}
