// The controls of each settings page, in order, and what changes them.
#include <gtest/gtest.h>

#include <cmath>

#include "core/catalogue.h"
#include "core/styles.h"
#include "gfx/color/color_ops.h"
#include "gfx/color/theme.h"
#include "gfx/pixels.h"
#include "settings_fixture.h"

namespace {

// Checks which controls each settings page offers, in what order, and how configuration and update
// state change their position and colour. The expected id lists are put together from styleIds and
// concat, then wrapped by framed with the title bar, tabs and footer. Tests of a change usually
// render twice with one field altered and compare the two results, which leaves the rest of the
// page as a control. The last tests pass unknown names, out-of-range numbers and malformed text
// directly to the renderer, without sanitizing the configuration again.
std::vector<std::string> styleIds(const std::string& prefix) {
    std::vector<std::string> out;
    for (const StyleDef& s : Styles()) out.push_back(prefix + std::string(s.ID));
    return out;
}

// Joins the lists in argument order without removing duplicates, since the comparisons depend on
// both order and count.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The SYSTEM page's ids from top to bottom, with the spotter enabled. SystemPage erases from a
// copy of this list for the disabled case.
const std::vector<std::string> systemPage = {"t:tray",    "t:lock",     "t:through", "z:0",      "z:1",
                                             "z:2",       "t:clock24",  "t:secs",    "t:galactic", "t:weekmon",
                                             "t:bits",    "t:spotter",  "adapter",   "watchlist", "openlog",
                                             "t:startup"};

}  // namespace

// Vector equality checks order and count too, so a control added to the page must be entered here
// at its place.
TEST(SettingsPages, LookPage) {
    Config cfg = defaultConfig();
    EXPECT_EQ(ids(render(cfg, onTab(0)).Hits),
              framed(concat({styleIds("style:"),
                             {"t:stylecolors", "s:hue", "s:sat", "s:panel", "s:trans", "s:shadow", "s:scale"}})));
}

// The page lists style chips, visual chips, hue and size sliders, part chips and buttons. The bare
// ids "pstyle:" and "pvis:" come first in their groups; the latter is the "Style default" chip.
TEST(SettingsPages, WidgetPageFollowsTheSelectedPiece) {
    Config cfg = defaultConfig();
    const std::vector<std::string> parts = {"ppart:label", "ppart:value", "ppart:graph"};
    const std::vector<std::string> buttons = {"psize", "pdup", "premove"};
    struct Case {
        std::string source;
        std::vector<std::string> visuals;  // after "pvis:"; none: no GRAPH section
    } cases[] = {
        {"cpu", {"pvis:", "pvis:line", "pvis:bars", "pvis:led", "pvis:blocks", "pvis:ring", "pvis:needle", "pvis:tape",
                 "pvis:heat", "pvis:pips"}},
        {"clock", {"pvis:", "pvis:line", "pvis:led", "pvis:blocks", "pvis:ring", "pvis:needle"}},
        {"cal", {}},
        {"geo", {}},
        {"uptime", {}},
    };
    for (const Case& c : cases) {
        // pieceOf appends a piece when the configuration has none for the source. The reference
        // stays valid while the list grows, because the list holds shared pointers and the piece
        // itself does not move.
        const PieceCfg& p = pieceOf(cfg, c.source);
        EXPECT_EQ(ids(render(cfg, onTab(1, &p)).Hits),
                  framed(concat({{"pstyle:"}, styleIds("pstyle:"), c.visuals, {"t:pinherit", "s:phue", "s:psize"},
                                 parts, buttons})))
            << c.source;
    }
}

TEST(SettingsPages, WidgetPageWithoutSelectionIsShort) {
    Config cfg = defaultConfig();
    const SettingsOut none = render(cfg, onTab(1));
    // With no piece selected the page contributes no hits of its own, leaving just the frame.
    EXPECT_EQ(ids(none.Hits), framed({}));
    const SettingsOut cpu = render(cfg, onTab(1, &pieceOf(cfg, "cpu")));
    // Title bar, tabs, the section and its two-line note, the footer.
    EXPECT_EQ(none.Img->H, 86 + 28 + 2 * 18 + 6 + 8 + 14 + 34 + 18);
    EXPECT_GT(cpu.Img->H, none.Img->H + 400);
}

TEST(SettingsPages, AddPage) {
    Config cfg = defaultConfig();
    EXPECT_EQ(ids(render(cfg, onTab(2)).Hits),
              framed({"add:sys", "add:cpu", "add:ram", "add:gpu", "add:disk", "add:net", "add:ping", "add:geo",
                      "add:clock", "add:cal", "add:uptime"}));
}

TEST(SettingsPages, SystemPage) {
    Config cfg = defaultConfig();
    EXPECT_EQ(ids(render(cfg, onTab(3)).Hits), framed(systemPage));

    // Turning the spotter off removes its two buttons but keeps the "t:spotter" toggle, so it can
    // be turned on again from the same page.
    cfg.SpotterOff = true;
    std::vector<std::string> noWatchlist = systemPage;
    std::erase(noWatchlist, "watchlist");
    std::erase(noWatchlist, "openlog");
    const SettingsOut off = render(cfg, onTab(3));
    EXPECT_EQ(ids(off.Hits), framed(noWatchlist));
    // The buttons and the gap after them: 34 + 6.
    cfg.SpotterOff = false;
    // Two buttons disappear but the height changes by just 40, because they share one row.
    EXPECT_EQ(render(cfg, onTab(3)).Img->H - off.Img->H, 40);
}

// The three busy states offer no button, "available" offers both, and an unrecognised state falls
// back to the lone check button, so the page is not left without an action.
TEST(SettingsPages, UpdatesPageButtonsFollowTheState) {
    Config cfg = defaultConfig();
    struct Case {
        const char* state;
        std::vector<std::string> buttons;
    } cases[] = {
        {"", {"updcheck"}},          {"current", {"updcheck"}},      {"error", {"updcheck"}},
        {"available", {"updcheck", "updinstall"}},                   {"checking", {}},
        {"downloading", {}},         {"installing", {}},             {"something new", {"updcheck"}},
    };
    for (const Case& c : cases) {
        UIState st = onTab(4);
        st.UpdState = c.state;
        EXPECT_EQ(ids(render(cfg, st).Hits), framed(c.buttons)) << c.state;
    }
}

TEST(SettingsPages, AnyOtherTabShowsUpdatesWithNoTabSelected) {
    Config cfg = defaultConfig();
    const SettingsOut updates = render(cfg, onTab(4));
    // Covers a negative index, the first index past the tabs and one further out. All three show
    // the updates page, yet no tab is highlighted.
    for (int tab : {7, -1, 5}) {
        const SettingsOut out = render(cfg, onTab(tab));
        EXPECT_EQ(ids(out.Hits), ids(updates.Hits)) << tab;
        EXPECT_EQ(out.Img->H, updates.Img->H);
        // Inside every tab, left of its title: only the selected one is filled.
        for (int i = 0; i < 5; ++i) {
            const Hit h = hitOf(out, "tab:" + std::to_string(i));
            const Hit sel = hitOf(updates, "tab:" + std::to_string(i));
            // The probe is 4 pixels inside the tab's left edge and 4 below its top, clear of the
            // title text. For tab 4 the two renders must differ, since it is filled in just one of
            // them; the other tabs must match.
            const Px probe = pixel(*out.Img, int(h.X0) + 4, 56), selProbe = pixel(*updates.Img, int(sel.X0) + 4, 56);
            if (i == 4) EXPECT_NE(probe, selProbe) << tab;
            else EXPECT_EQ(probe, selProbe) << tab << " " << i;
        }
    }
}

TEST(SettingsPages, TrayNoteOnlyWhenTheIconIsHidden) {
    Config cfg = defaultConfig();
    const SettingsOut shown = render(cfg, onTab(3));
    cfg.HideTray = true;
    const SettingsOut hidden = render(cfg, onTab(3));
    // One line of note: 18 + 6.
    EXPECT_EQ(hitOf(hidden, "t:lock").Y0 - hitOf(shown, "t:lock").Y0, 24);
    EXPECT_EQ(hitOf(hidden, "t:tray").Y0, hitOf(shown, "t:tray").Y0);
    // The switch's knob sits at its right end when on, its left end when off.
    const Hit tray = hitOf(shown, "t:tray");
    // The toggle's box is 30 high, so 15 down is its middle, where the knob is centred.
    const int knobY = int(tray.Y0 + 15);
    EXPECT_EQ(pixel(*shown.Img, 411, knobY), (Px{255, 255, 255, 255}));
    EXPECT_NE(pixel(*hidden.Img, 411, knobY), (Px{255, 255, 255, 255}));
    EXPECT_NE(pixel(*hidden.Img, 395, knobY), pixel(*shown.Img, 395, knobY));
}

TEST(SettingsPages, ClickThroughIsDimmedWhileUnlocked) {
    Config cfg = defaultConfig();
    // Click-through is on in both renders, so the lock is the single difference between them.
    cfg.ClickThrough = true;
    cfg.Locked = true;
    const SettingsOut locked = render(cfg, onTab(3));
    cfg.Locked = false;
    const SettingsOut unlocked = render(cfg, onTab(3));
    const Hit h = hitOf(locked, "t:through");
    ASSERT_EQ(h.Y0, hitOf(unlocked, "t:through").Y0);
    // The switch's track left of the knob: full accent when enabled.
    const Color accent = HSL(255, EffectiveHue(cfg), 0.9 * cfg.Sat, 0.62);
    // Column 392 lies on the track, left of a switched-on knob, so the sample is the track's
    // colour and not the white of the knob.
    const Px track = pixel(*locked.Img, 392, int(h.Y0 + 15));
    EXPECT_EQ(track, (Px{accent.R, accent.G, accent.B, 255}));
    const Px dim = pixel(*unlocked.Img, 392, int(h.Y0 + 15));
    EXPECT_LT(dim.R + dim.G + dim.B, track.R + track.G + track.B);
    // Dimming is visual: the hit box remains while the window is unlocked.
    EXPECT_EQ(hasHit(unlocked, "t:through"), true);  // the dispatcher decides what a click does
}

TEST(SettingsPages, StyleColorsDimTheHueSlider) {
    Config cfg = defaultConfig();
    // With the knob at 27 in both renders, it sits near column 50, well away from the sampled
    // column.
    cfg.Hue = 27;  // the hud style's own hue: the knob stays put either way
    auto trackAt = [](const SettingsOut& out, int x) {
        return pixel(*out.Img, x, int(hitOf(out, "s:hue").Y0 + 29));
    };
    cfg.StyleColors = false;
    const SettingsOut plain = render(cfg, onTab(0));
    cfg.StyleColors = true;
    const SettingsOut dimmed = render(cfg, onTab(0));
    // Column 300 is 70 % along the track: hue 252.
    const Color rainbow = HSL(255, 252, 0.9, 0.55);
    EXPECT_EQ(trackAt(plain, 300), (Px{rainbow.R, rainbow.G, rainbow.B, 255}));
    const Px faded = trackAt(dimmed, 300);
    EXPECT_NE(faded, trackAt(plain, 300));
    // Blue is the strongest channel at hue 252, so a drop there shows the fading clearly.
    EXPECT_LT(faded.B, rainbow.B);
}

TEST(SettingsPages, KnobsSitAtTheirValues) {
    Config cfg = defaultConfig();
    PieceCfg& p = pieceOf(cfg, "cpu");
    // The knob's white rim, 6 units right of its centre.
    auto rimAt = [&](double centreX) {
        const SettingsOut out = render(cfg, onTab(1, &p));
        // The track's centre line is 29 below the top of the slider's box, so this samples the rim
        // at the height of the knob's centre.
        return pixel(*out.Img, int(centreX + 6), int(hitOf(out, "s:psize").Y0 + 29));
    };
    const Px white{255, 255, 255, 255};
    struct Case {
        double size, knobX;
    } cases[] = {
        {0, 20 + (1 - 0.4) / 2.6 * 400},  // no zoom: 100 %
        {5, 420},                        // past the range: 300 %, the track's end
        {0.4, 20},
    };
    for (const Case& c : cases) {
        p.Size = c.size;
        EXPECT_EQ(rimAt(c.knobX), white) << c.size;
    }
    // A piece hue past 360 parks the knob at the end of the track too.
    p.Hue = 500;
    const SettingsOut out = render(cfg, onTab(1, &p));
    // The hue is limited to 360, so the centre is at 420 and the rim sample at 426.
    EXPECT_EQ(pixel(*out.Img, 426, int(hitOf(out, "s:phue").Y0 + 29)), white);
}

// The labels are checked through the chips' widths: a chip is its text at size 12 plus 24 of
// padding, so a generic name of another width would fail.
TEST(SettingsPages, ClockChipsUseTheClockNames) {
    Config cfg = defaultConfig();
    PieceCfg& clock = pieceOf(cfg, "clock");
    clock.Style = "hud";  // default visual "led": "Second ticks"
    const SettingsOut out = render(cfg, onTab(1, &clock));
    auto width = [&](std::string_view id) {
        const Hit h = hitOf(out, id);
        return h.X1 - h.X0;
    };
    const Font* regular = testFonts().Regular;
    struct Case {
        const char* id;
        const char* label;
    } cases[] = {
        {"pvis:", "Style default (second ticks)"}, {"pvis:line", "Progress bar"}, {"pvis:led", "Second ticks"},
        {"pvis:blocks", "Text bar"},               {"pvis:ring", "Seconds ring"}, {"pvis:needle", "Analog dial"},
        {"ppart:label", "Date"},                   {"ppart:value", "Time"},       {"ppart:graph", "Dial / bar"},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(width(c.id), measured(regular, c.label, 12) + 24) << c.id;
}

TEST(SettingsPages, TenNoteLinesShowFiveAndAnEllipsis) {
    Config cfg = defaultConfig();
    // The check button sits directly below the notes, so its top edge reveals how tall the notes
    // box became.
    auto notesBottom = [&](const std::string& notes) {
        UIState st = onTab(4);
        st.UpdNotes = notes;
        return hitOf(render(cfg, st), "updcheck").Y0;
    };
    std::string ten, many;
    for (int i = 0; i < 10; ++i) ten += "Release note line " + std::to_string(i) + "\n";
    for (int i = 0; i < 200; ++i) many += "Line " + std::to_string(i) + "\r\n";
    const double one = notesBottom("One line");
    // A box of 12 + 16 per line: six lines are 80 more than one.
    EXPECT_EQ(notesBottom(ten) - one, 80);
    EXPECT_EQ(notesBottom(many) - one, 80);
    // The blank line between the two is dropped and CRLF counts as one break, leaving two lines
    // and 16 more height.
    EXPECT_EQ(notesBottom("First\r\n\r\nSecond") - one, 16);

    // The sixth line is the ellipsis alone: nothing drawn right of it.
    UIState st = onTab(4);
    st.UpdNotes = ten;
    const SettingsOut out = render(cfg, st);
    // Works back from the button: 10 of gap, then the height of a six-line box.
    const double boxTop = hitOf(out, "updcheck").Y0 - 10 - (12 + 16 * 6);
    auto inked = [&](int line) {
        const int baseline = int(boxTop + 18 + 16 * line);
        int n = 0;
        // Each pixel is compared with column 25 of its own row, because the background changes
        // from row to row.
        for (int y = baseline - 9; y <= baseline + 2; ++y)
            for (int x = 50; x < 400; ++x) n += pixel(*out.Img, x, y) != pixel(*out.Img, 25, y);
        return n;
    };
    // Ink on the fifth line proves that the scan really hits the text; without that, the zero for
    // the sixth line would prove nothing.
    EXPECT_GT(inked(4), 0);
    EXPECT_EQ(inked(5), 0);
}

TEST(SettingsPages, HostileUpdateTextsStayInside) {
    Config cfg = defaultConfig();
    const std::string word(5000, 'w');
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "line\r\n";
    const std::string invalid = "bad \xff\xfe bytes \xc3";
    struct Case {
        // The same text serves as message and as notes. A 5000-letter word takes one line, 200
        // lines are cut to 3 in the message and 6 in the notes, and invalid UTF-8 still takes one
        // line.
        std::string msg;
        int lines;  // the message's lines
    } cases[] = {{"", 0}, {word, 1}, {lines, 3}, {invalid, 1}, {"  \r\n ", 0}};
    UIState base = onTab(4);
    base.UpdState = "error";
    const double top = hitOf(render(cfg, base), "updcheck").Y0;
    for (const Case& c : cases) {
        UIState st = base;
        st.UpdMsg = c.msg;
        st.UpdNotes = c.msg;
        const SettingsOut out = render(cfg, st);
        // A message takes 17 per line plus 3, and notes take 12 + 16 per line + 10. The long text
        // gives 54 + 118 = 172. Text of blanks alone has no lines but is not empty, so it still
        // adds 3 + 22 = 25.
        const double msgH = c.msg.empty() ? 0 : 17 * c.lines + 3;
        const double notesH = c.msg.empty() ? 0 : 12 + 16 * std::min(c.lines == 3 ? 6 : c.lines, 6) + 10;
        EXPECT_EQ(hitOf(out, "updcheck").Y0 - top, msgH + notesH) << c.msg.substr(0, 20);
        // Nothing reaches the right margin of the window.
        for (int y = int(top) - 30; y < int(hitOf(out, "updcheck").Y0); ++y)
            for (int x = 422; x < 436; ++x)
                ASSERT_EQ(pixel(*out.Img, x, y), pixel(*out.Img, 437, y)) << c.msg.substr(0, 20) << " " << x << "," << y;
    }
}

TEST(SettingsPages, UnknownSourceAndStyleStillDraw) {
    Config cfg = defaultConfig();
    PieceCfg& odd = pieceOf(cfg, "toaster");
    odd.Style = "baroque";
    odd.Visual = "confetti";
    const SettingsOut out = render(cfg, onTab(1, &odd));
    // Offered the visuals of a plain meter; no style chip is on.
    EXPECT_TRUE(hasHit(out, "pvis:pips"));
    EXPECT_TRUE(hasHit(out, "pstyle:hud"));
    EXPECT_GT(out.Img->H, 400);
}

// The values are set after defaultConfig has sanitized, so the renderer receives them raw, NaN and
// huge numbers included.
TEST(SettingsPages, ValuesBeyondTheirRangesStillDraw) {
    Config cfg = defaultConfig();
    cfg.Hue = 1e9;
    cfg.Sat = -5;
    cfg.PanelOpacity = std::nan("");
    cfg.Opacity = 40;
    cfg.Scale = 1e300;
    cfg.Shadow = -1;
    cfg.Layer = 99;
    cfg.StyleColors = false;
    cfg.Style = "nope";
    PieceCfg& p = pieceOf(cfg, "net");
    p.Hue = -1e300;
    p.Size = std::nan("");
    for (int tab = 0; tab < 5; ++tab) {
        const SettingsOut out = render(cfg, onTab(tab, &p), 1.5);
        EXPECT_EQ(out.Img->W, 660) << tab;
        // "done" is the last hit of the frame, so finding it at the end shows that the page was
        // laid out right through to the footer.
        EXPECT_EQ(out.Hits.back().ID, "done") << tab;
    }
}
