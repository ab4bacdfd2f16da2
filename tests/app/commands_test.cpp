// The command dispatcher: every command of the general and the piece
// table, what each saves, and junk arguments.
#include <algorithm>
#include <filesystem>

#include "app/commands.h"
#include "app/widgets.h"
#include "app_fixture.h"
#include "core/styles.h"
#include "services/traffic/spotter.h"

namespace {

// A clock showing every part, a CPU piece showing label and graph at a
// place of its own, and nothing else.
constexpr const char* kTwoPieces = R"({"pieces":[
    {"id":1,"source":"clock","parts":["label","value","graph"],"hue":-1},
    {"id":2,"source":"cpu","parts":["label","graph"],"hue":-1,"x":300,"y":400,"placed":true,"w":200,"h":90}
  ],"next_id":3})";

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Runs commands against a started program whose two pieces have known ids, sizes and places, and
// looks at both the live settings and the file they leave behind.
class CommandTest : public AppTest {
protected:
    // The extra text goes in right after the opening brace and gets its comma here, so it must be
    // bare members without a trailing comma: "scale":1.5 gives {"scale":1.5,"pieces":[...
    app& startTwo(const std::string& extra = "") {
        std::string json = kTwoPieces;
        if (!extra.empty()) json.insert(1, extra + ",");
        writeConfig(json);
        return start();
    }

    // Finds a piece of the live config by id, so a change made through the reference is seen by
    // the next command. An unknown id records a failure and yields a shared placeholder, which
    // lets the test run on instead of crashing.
    PieceCfg& piece(int64_t id) {
        for (auto& p : *a->cfg.Pieces)
            if (p->ID == id) return *p;
        ADD_FAILURE() << "no piece " << id;
        static PieceCfg none;
        return none;
    }

    // The file on disk as the next start would read it.
    Config saved() { return LoadConfig(cfgFile()); }

    // Runs the command with the file removed: true when it was written again.
    bool savesOn(std::string_view cmd) {
        // Start-up or an earlier command may have left a file, so it has to go first; otherwise
        // its presence would prove nothing about this command.
        std::filesystem::remove(cfgFile());
        command(*a, cmd);
        return std::filesystem::exists(cfgFile());
    }
};

// The member pointer lets one loop read the same field from the live config and from the one
// loaded back.
struct toggleCase {
    const char* cmd;
    bool Config::*field;
};

// Only commands that flip one field unconditionally belong here. Click-through depends on the lock
// and the startup entry lives in the registry, so both have tests of their own.
constexpr toggleCase kToggles[] = {
    {"t:secs", &Config::ShowSeconds},       {"t:bits", &Config::NetBits},
    {"t:clock24", &Config::Clock24},        {"t:weekmon", &Config::WeekMon},
    {"t:spotter", &Config::SpotterOff},     {"t:galactic", &Config::Galactic},
    {"t:stylecolors", &Config::StyleColors}, {"t:lock", &Config::Locked},
    {"t:tray", &Config::HideTray},
};

}  // namespace

TEST_F(CommandTest, TogglesFlipTheirSettingAndSaveIt) {
    startTwo();
    for (const toggleCase& t : kToggles) {
        const bool before = a->cfg.*t.field;
        command(*a, t.cmd);
        EXPECT_NE(a->cfg.*t.field, before) << t.cmd;
        // Reading the file back catches a toggle that changes memory but is not saved. The second
        // run of the command then restores the old value, so one case does not disturb the next.
        EXPECT_NE(saved().*t.field, before) << t.cmd;
        command(*a, t.cmd);
        EXPECT_EQ(saved().*t.field, before) << t.cmd << " twice";
    }
}

TEST_F(CommandTest, LockAndClickThroughReachTheWindows) {
    startTwo();
    // The handle is taken before any command, so the style bits checked below must arrive on the
    // window that already exists.
    const plat::Window cpu = a->widgets.at(2).hwnd;
    // The pieces start unlocked, so this request is refused: the setting stays false, though the
    // command still writes the file.
    command(*a, "t:through");
    EXPECT_FALSE(a->cfg.ClickThrough) << "click-through only while locked";
    EXPECT_TRUE(savesOn("t:through")) << "still saved";

    command(*a, "t:lock");
    command(*a, "t:through");
    EXPECT_TRUE(a->cfg.ClickThrough);
    EXPECT_TRUE(fk::window(cpu)->exStyle & plat::kExTransparent);
    // Unlocking has to take the transparent bit off again, or the mouse would keep passing through
    // a widget that is meant to be movable.
    command(*a, "t:lock");
    EXPECT_FALSE(fk::window(cpu)->exStyle & plat::kExTransparent);
}

TEST_F(CommandTest, StyleLayerAndEditStoreTheirValue) {
    startTwo();
    command(*a, "style:glass");
    EXPECT_EQ(saved().Style, "glass");

    command(*a, "z:2");
    EXPECT_EQ(a->cfg.Layer, 2);
    // The layer belongs to the whole program, so the topmost bit is expected on each widget's
    // window, not just on a selected one.
    for (const auto& [id, w] : a->widgets) EXPECT_TRUE(fk::window(w.hwnd)->exStyle & plat::kExTopmost) << id;
    command(*a, "z:1");
    EXPECT_EQ(saved().Layer, 1);

    command(*a, "edit");
    EXPECT_TRUE(a->edit);
    command(*a, "edit");
    EXPECT_FALSE(a->edit);
}

TEST_F(CommandTest, JunkArgumentsAndUnknownCommandsStillSaveACompleteFile) {
    startTwo();
    struct {
        // Covers text that is no number, a number with a tail, one too large for any integer type,
        // missing arguments and names that match no command. None may lose a piece or leave a
        // partial file.
        const char* cmd;
    } cases[] = {{"z:abc"}, {"z:12x"}, {"z:99999999999999999999999"}, {"style:"}, {"nope"}, {""},
                 {"pzoom:"}, {"phue:"}};
    // With a piece selected, the empty "pzoom:" and "phue:" have a piece to act on instead of
    // stopping at the missing selection.
    a->sel = 2;
    for (const auto& c : cases) {
        EXPECT_TRUE(savesOn(c.cmd)) << c.cmd;
        Config cfg = saved();
        ASSERT_TRUE(cfg.Pieces) << c.cmd;
        EXPECT_EQ(cfg.Pieces->size(), 2u) << c.cmd;
    }
    // A number that cannot be read is 0: the desktop layer, hue 0.
    command(*a, "z:2");
    // The layer is 2 at this point, so the 0 expected next can only come from the unreadable
    // argument.
    command(*a, "z:abc");
    EXPECT_EQ(a->cfg.Layer, 0);
    command(*a, "phue:red");
    EXPECT_EQ(piece(2).Hue, 0);
    // An unknown style is stored as given and drawn as the first style.
    command(*a, "style:nope");
    EXPECT_EQ(a->cfg.Style, "nope");
    EXPECT_EQ(saved().Style, "hud") << "the next load repairs it";
}

TEST_F(CommandTest, CommandsThatOnlyOpenSomethingDoNotSave) {
    startTwo();
    a->sel = 2;
    // The file is removed before each command, so the one written at start-up cannot be mistaken
    // for a save.
    for (const char* cmd : {"settings", "updmenu", "updcheck", "updinstall", "done", "close", "tab:2", "pcustom"})
        EXPECT_FALSE(savesOn(cmd)) << cmd;
}

TEST_F(CommandTest, AddAppendsASelectedPieceNearTheCursor) {
    startTwo();
    fk::ui().cursor = {800, 500};
    command(*a, "add:net");
    ASSERT_EQ(a->cfg.Pieces->size(), 3u);
    const PieceCfg& p = *a->cfg.Pieces->back();
    // The config starts with next_id 3; the counter goes to 4 first and the piece then takes 4, so
    // id 3 is skipped and both values agree afterwards.
    EXPECT_EQ(p.ID, 4) << "next_id is raised, then used";
    EXPECT_EQ(a->cfg.NextID, 4);
    EXPECT_EQ(p.Source, "net");
    EXPECT_EQ(p.Parts, (std::vector<std::string>{"label", "value", "graph"}));
    EXPECT_EQ(p.Hue, -1);
    EXPECT_EQ(a->sel, 4);
    ASSERT_TRUE(a->widgets.count(4)) << "a window for it at once";
    plat::IRect r = fk::window(a->widgets.at(4).hwnd)->rect;
    // Only nearness is promised: either edge may lie up to 399 pixels from the cursor, which
    // leaves room for centring the piece or keeping it on the monitor.
    EXPECT_LT(std::abs(r.left - 800), 400);
    EXPECT_LT(std::abs(r.top - 500), 400);
    EXPECT_EQ(saved().Pieces->size(), 3u);

    // Not checked: an unknown source gets a window and is drawn somehow.
    command(*a, "add:nope");
    EXPECT_EQ(a->cfg.Pieces->back()->Source, "nope");
    EXPECT_TRUE(a->widgets.count(a->cfg.Pieces->back()->ID));
    command(*a, "add:");
    // Two pieces from the file plus "net", "nope" and the empty source make five; even an empty
    // argument adds a piece.
    EXPECT_EQ(a->cfg.Pieces->size(), 5u);
}

TEST_F(CommandTest, ResetLayoutAndExit) {
    startTwo();
    command(*a, "reset");
    // The piece was loaded with a width of 200 and a left edge of 300, so both checks need the
    // reset to have dropped stored values. A width of 0 stands for the default size.
    EXPECT_EQ(piece(2).W, 0) << "default sizes";
    EXPECT_NE(fk::window(a->widgets.at(2).hwnd)->rect.left, 300) << "default places";

    command(*a, "exit");
    EXPECT_TRUE(a->widgets.empty());
    EXPECT_EQ(fk::ui().quitCode, 0);
    // Closing the windows must not be taken for removing the pieces: the file still has both for
    // the next start.
    EXPECT_EQ(saved().Pieces->size(), 2u);
}

TEST_F(CommandTest, StartupWritesTheQuotedExecutablePathThenDeletesIt) {
    startTwo();
    // The fake registry is keyed by hive, key path and value name together, so this tuple picks
    // out exactly one value.
    const auto value = std::make_tuple(plat::Hive::CurrentUser, std::string(kRunKey), std::string("Pelmar"));
    command(*a, "t:startup");
    ASSERT_TRUE(fk::sys().registry.count(value));
    // The quotes keep a path with spaces in one piece when Windows runs the command line.
    EXPECT_EQ(fk::sys().registry.at(value).text, "\"" + a->exe + "\"");
    command(*a, "t:startup");
    EXPECT_FALSE(fk::sys().registry.count(value));

    // A value of another type is not a registration: the next toggle writes one.
    fk::sys().registry[value] = plat::RegValue{plat::RegValue::Integer};
    command(*a, "t:startup");
    EXPECT_EQ(fk::sys().registry.at(value).type, plat::RegValue::String);
}

TEST_F(CommandTest, AdapterCyclesThroughAutomaticAndTheListedAdaptersClearingTheRates) {
    startTwo();
    a->last.Adapters = {"A", "B"};
    // The setting starts out automatic, which is the empty name. From there it goes to A, to B,
    // back to automatic and to A again, so the fourth step proves that the cycle closes.
    for (const char* want : {"A", "B", "", "A"}) {
        // Both histories are filled again in each round; otherwise only the first step would show
        // that switching clears them. Rates of the old adapter would be wrong beside those of the
        // new one.
        a->down.append(1000);
        a->up.append(500);
        command(*a, "adapter");
        EXPECT_EQ(a->cfg.Adapter, want);
        EXPECT_TRUE(a->down.V.empty()) << want;
        EXPECT_TRUE(a->up.V.empty()) << want;
        // The snapshot is a separate copy, so it is empty only if it was rebuilt after the
        // histories were cleared.
        EXPECT_TRUE(a->d.Down.empty()) << "the redraw already shows no rate";
    }
    EXPECT_EQ(saved().Adapter, "A");
    // A chosen adapter that is no longer listed has no successor, so the next step falls back to
    // automatic rather than to the first one listed.
    a->cfg.Adapter = "gone";
    command(*a, "adapter");
    EXPECT_EQ(a->cfg.Adapter, "");
}

TEST_F(CommandTest, OpenLogWritesItsHeaderOnceThenOpensTheFile) {
    startTwo();
    const std::string log = dir / "local/Pelmar/flagged.log";
    command(*a, "openlog");
    EXPECT_EQ(ReadAll(log), kFlaggedLogHeader);
    // Comparing the file with the constant would still pass if the constant itself changed; the
    // fixed length of 67 bytes notices most such edits.
    EXPECT_EQ(ReadAll(log).size(), 67u);
    ASSERT_EQ(fk::sys().opened.size(), 1u);
    EXPECT_EQ(fk::sys().opened[0], log);

    // Text that differs from the header shows that an existing log is opened as it is, neither
    // overwritten nor given a second header.
    WriteAll(log, "kept\r\n");
    command(*a, "openlog");
    EXPECT_EQ(ReadAll(log), "kept\r\n");
    EXPECT_EQ(fk::sys().opened.size(), 2u);
}

TEST_F(CommandTest, OpenLogStillAsksTheShellWhenTheFolderCannotBeMade) {
    startTwo();
    // A file where the folder should be.
    WriteAll(dir / "local", "in the way");
    command(*a, "openlog");
    // The folder cannot be created under a plain file, so no log exists here, yet the path is
    // still handed to the shell exactly once.
    ASSERT_EQ(fk::sys().opened.size(), 1u);
    EXPECT_EQ(fk::sys().opened[0], dir / "local/Pelmar/flagged.log");
}

TEST_F(CommandTest, WatchlistCreatesTheSpotterAndOpensItsFile) {
    startTwo();
    // Neither piece is a map, so start-up has made no spotter and the command has to create it.
    ASSERT_FALSE(a->spot);
    command(*a, "watchlist");
    ASSERT_TRUE(a->spot);
    const std::string path = dir / "roaming/Pelmar/watchlist.txt";
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(fk::sys().opened.size(), 1u);
    EXPECT_EQ(fk::sys().opened[0], path);
    spotter* first = a->spot.get();
    command(*a, "watchlist");
    EXPECT_EQ(a->spot.get(), first) << "one spotter";
}

// ---- Piece commands ----

TEST_F(CommandTest, PieceCommandsWithoutASelectionChangeNothingButSave) {
    startTwo();
    a->sel = 0;
    for (const char* cmd : {"pdup", "premove", "phue:100", "psize", "pstyle:glass", "ppart:value"}) {
        EXPECT_TRUE(savesOn(cmd)) << cmd;
        EXPECT_EQ(a->cfg.Pieces->size(), 2u) << cmd;
    }
    // The width from the file is still there, so "psize" did not reach a piece that was not
    // selected.
    EXPECT_EQ(piece(2).W, 200);
    a->sel = 99;  // a piece that is gone
    command(*a, "premove");
    EXPECT_EQ(a->cfg.Pieces->size(), 2u);
}

TEST_F(CommandTest, PieceSettingsStoreTheirArgument) {
    startTwo();
    a->sel = 2;
    struct {
        const char* cmd;
        double hue;
        const char* style;
        const char* visual;
        // True where the command must also clear the stored width and height. A hue changes only
        // the colour and keeps the 200 x 90 shape; a new style or visual may need other
        // proportions, so even an empty argument, which returns to the inherited one, resets the
        // shape.
        bool defaultShape;
    } cases[] = {
        {"phue:200", 200, "", "", false},     {"phue:-1", -1, "", "", false},
        {"phue:99999", 99999, "", "", false}, {"pstyle:glass", -1, "glass", "", true},
        {"pstyle:", -1, "", "", true},        {"pvis:bars", -1, "", "bars", true},
        {"pvis:", -1, "", "", true},          {"psize", -1, "", "", true},
    };
    for (const auto& c : cases) {
        PieceCfg& p = piece(2);
        // All cases share one piece, so its fields are put back each time; otherwise a style set
        // by one case would show up in the next.
        p.Hue = -1;
        p.Style = p.Visual = "";
        p.W = 200;
        p.H = 90;
        command(*a, c.cmd);
        EXPECT_EQ(p.Hue, c.hue) << c.cmd;
        EXPECT_EQ(p.Style, c.style) << c.cmd;
        EXPECT_EQ(p.Visual, c.visual) << c.cmd;
        EXPECT_EQ(p.W == 0 && p.H == 0, c.defaultShape) << c.cmd;
    }
    command(*a, "pvis:ring");
    EXPECT_EQ(saved().Pieces->at(1)->Visual, "ring");
}

TEST_F(CommandTest, PartTogglingKeepsTheLastPart) {
    startTwo();
    a->sel = 2;  // label, graph
    command(*a, "ppart:value");
    // The piece had label and graph; the value lands between them instead of at the end, so the
    // order does not depend on the order of clicks.
    EXPECT_EQ(piece(2).Parts, (std::vector<std::string>{"label", "value", "graph"})) << "canonical order";
    EXPECT_EQ(piece(2).W, 0);
    // Value and then graph are switched off, leaving the label alone, which is the state the
    // refusal below needs.
    command(*a, "ppart:value");
    command(*a, "ppart:graph");
    EXPECT_EQ(piece(2).Parts, (std::vector<std::string>{"label"}));
    command(*a, "ppart:label");
    EXPECT_EQ(piece(2).Parts, (std::vector<std::string>{"label"})) << "never the last part";
    command(*a, "ppart:junk");
    EXPECT_EQ(piece(2).Parts, (std::vector<std::string>{"label"}));
}

TEST_F(CommandTest, DuplicateOffsetsByThirtyScaledPixels) {
    startTwo(R"("scale":1.5)");
    a->sel = 2;
    command(*a, "pdup");
    ASSERT_EQ(a->cfg.Pieces->size(), 3u);
    const PieceCfg& copy = *a->cfg.Pieces->back();
    EXPECT_EQ(copy.ID, 4);
    // 30 pixels times the scale of 1.5 is 45, so the copy of the piece at 300, 400 lies at 345,
    // 445.
    EXPECT_EQ(copy.X, 345);
    EXPECT_EQ(copy.Y, 445);
    EXPECT_TRUE(copy.Placed);
    EXPECT_EQ(copy.Source, "cpu");
    EXPECT_EQ(copy.W, 200);
    EXPECT_EQ(a->sel, 4);
    ASSERT_TRUE(a->widgets.count(4));
    EXPECT_EQ(fk::window(a->widgets.at(4).hwnd)->rect.left, 345);

    // Its own parts list: changing the copy leaves the original alone.
    command(*a, "ppart:value");
    EXPECT_EQ(piece(2).Parts.size(), 2u);
    EXPECT_EQ(piece(4).Parts.size(), 3u);
}

TEST_F(CommandTest, ZoomGoesThroughThePieceSize) {
    startTwo();
    a->sel = 2;
    command(*a, "pzoom:150");
    // The argument is a percentage: 150 is stored as the factor 1.5.
    EXPECT_DOUBLE_EQ(piece(2).Size, 1.5);
    EXPECT_DOUBLE_EQ(saved().Pieces->at(1)->Size, 1.5);
    command(*a, "pzoom:100");
    EXPECT_EQ(piece(2).Size, 0) << "100 % is stored as no zoom";
    command(*a, "pzoom:-5");
    // Read through SizeFactor, which gives the zoom in effect: -5 ends at the lower limit of 0.4
    // and 100000, a factor of 1000, at the upper limit of 3.
    EXPECT_DOUBLE_EQ(piece(2).SizeFactor(), 0.4);
    command(*a, "pzoom:100000");
    EXPECT_DOUBLE_EQ(piece(2).SizeFactor(), 3);
}

TEST_F(CommandTest, RemoveDropsThePieceItsWindowAndTheSelection) {
    startTwo();
    a->sel = 2;
    // Copied beforehand, because the widget entry that holds the handle is gone after the removal.
    const plat::Window hwnd = a->widgets.at(2).hwnd;
    command(*a, "premove");
    EXPECT_EQ(a->cfg.Pieces->size(), 1u);
    EXPECT_FALSE(a->widgets.count(2));
    EXPECT_FALSE(fk::window(hwnd));
    EXPECT_EQ(a->sel, 0);
    EXPECT_EQ(saved().Pieces->size(), 1u);
}

TEST_F(CommandTest, DetachMakesAWidgetOfThePart) {
    startTwo();
    a->sel = 2;
    command(*a, "pdetach:graph");
    ASSERT_EQ(a->cfg.Pieces->size(), 3u);
    // The graph moves rather than being copied: the source loses it and the new piece shows
    // nothing else.
    EXPECT_EQ(piece(2).Parts, (std::vector<std::string>{"label"}));
    const PieceCfg& part = *a->cfg.Pieces->back();
    EXPECT_EQ(part.Parts, (std::vector<std::string>{"graph"}));
    EXPECT_TRUE(a->widgets.count(part.ID));
    EXPECT_EQ(saved().Pieces->size(), 3u);
}

TEST_F(CommandTest, InheritSwitchesBetweenTheGlobalColourAndTheSliderHue) {
    startTwo();
    a->sel = 2;
    // A hue of its own makes the first toggle a visible change. The second must then give the
    // style's hue and not bring back this 100.
    piece(2).Hue = 100;
    command(*a, "t:pinherit");
    EXPECT_EQ(piece(2).Hue, -1);
    // The slider shows the style's own hue while the styles keep their colours.
    command(*a, "t:pinherit");
    EXPECT_EQ(piece(2).Hue, StyleByID(a->cfg.Style).Hue);
    EXPECT_EQ(saved().Pieces->at(1)->Hue, StyleByID(a->cfg.Style).Hue);
}
