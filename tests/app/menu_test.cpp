// The context menus: their items, checks and grayed states for a piece and
// for the tray icon, and the chosen id turned back into a command.
#include <functional>

#include "app/menu.h"
#include "app/widgets.h"
#include "app_fixture.h"
#include "core/catalogue.h"
#include "core/styles.h"

namespace {

using items = std::vector<plat::MenuItem>;

// Piece 1 has all three parts and no colour or size of its own, so its menu shows the defaults.
// Piece 2 has one part and its own hue, visual and size, which the check-mark tests look for. The
// text must keep "{" as its first character, since the style test skips exactly that one.
constexpr const char* kClockAndCpu = R"({"pieces":[
    {"id":1,"source":"clock","parts":["label","value","graph"],"hue":-1},
    {"id":2,"source":"cpu","parts":["graph"],"hue":27.9,"visual":"led","size":1.25}
  ],"next_id":3})";

// Flattens one level only. Separators become "-", so a single comparison with a list pins the
// wording, the order and the grouping at once.
std::vector<std::string> labels(const items& m) {
    std::vector<std::string> out;
    for (const plat::MenuItem& it : m) out.push_back(it.separator ? "-" : it.text);
    return out;
}

// Searches this level only and gives the first match. The pointer leads into m, so the menu has to
// outlive it; tests that build a menu in passing keep just the id.
const plat::MenuItem* find(const items& m, std::string_view text) {
    for (const plat::MenuItem& it : m)
        if (it.text == text) return &it;
    return nullptr;
}

const items& sub(const items& m, std::string_view text) {
    // Static, so the reference returned for a missing item stays valid after the call. The missing
    // item is still recorded as a failure.
    static const items none;
    const plat::MenuItem* it = find(m, text);
    EXPECT_TRUE(it) << text;
    return it ? it->sub : none;
}

// The command behind an item, through the builder's list.
std::string cmdOf(const menuModel& menu, const plat::MenuItem& it) {
    // Ids count from 1, so id 1 is cmds[0], and 0 means the item has no id. "<no id>" is kept
    // apart from "", which is what an item with an id but no command gives, such as the title
    // line.
    if (it.id == 0 || it.id > menu.b.cmds.size()) return "<no id>";
    return menu.b.cmds[it.id - 1];
}

// Depth first, a parent before its sub-items. The id test depends on this order, because it
// expects the ids met on the way to run 1, 2, 3 without gaps.
void eachItem(const items& m, const std::function<void(const plat::MenuItem&)>& fn) {
    for (const plat::MenuItem& it : m) {
        fn(it);
        eachItem(it.sub, fn);
    }
}

class MenuTest : public AppTest {
protected:
    // Needs start() first, as it reads the live app. Passing a piece gives the piece's menu; tests
    // wanting the tray's menu call buildMenu with nullptr.
    menuModel menuFor(int64_t id) { return buildMenu(*a, a->widgets.at(id).p.get()); }
};

}  // namespace

TEST_F(MenuTest, TrayMenuStartsWithAddWidgetAndEndsWithExit) {
    writeConfig(kClockAndCpu);
    start();
    const menuModel menu = buildMenu(*a, nullptr);
    EXPECT_EQ(labels(menu.items),
              (std::vector<std::string>{"Add widget", "Edit mode", "Lock positions", "Click-through when locked",
                                        "Settings\u2026", "Check for updates\u2026", "Reset layout", "-", "Exit"}));
    const items& add = sub(menu.items, "Add widget");
    // The loop below indexes Sources() by the submenu's positions, so differing lengths must stop
    // the test here.
    ASSERT_EQ(add.size(), Sources().size());
    for (size_t i = 0; i < add.size(); ++i) {
        EXPECT_EQ(add[i].text, Sources()[i].Title);
        EXPECT_EQ(cmdOf(menu, add[i]), "add:" + std::string(Sources()[i].ID));
    }
    EXPECT_TRUE(find(menu.items, "Click-through when locked")->disabled) << "grayed while unlocked";
    EXPECT_EQ(cmdOf(menu, *find(menu.items, "Check for updates\u2026")), "updmenu");
    EXPECT_EQ(cmdOf(menu, *find(menu.items, "Exit")), "exit");
}

TEST_F(MenuTest, IdsArePositionsFromOneAndSeparatorsAndSubMenusTakeNone) {
    writeConfig(kClockAndCpu);
    start();
    const menuModel menu = menuFor(1);
    std::vector<uint32_t> ids;
    eachItem(menu.items, [&](const plat::MenuItem& it) {
        // Separators and parents must carry 0. Every other item is collected, including grayed
        // ones such as the title, which takes an id although its command is empty.
        if (it.separator || !it.sub.empty())
            EXPECT_EQ(it.id, 0u) << it.text;
        else
            ids.push_back(it.id);
    });
    // With equal counts and ids running from 1, each command in the list belongs to exactly one
    // item, which is what lets an id be turned into a command by subtracting 1.
    ASSERT_EQ(ids.size(), menu.b.cmds.size());
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], i + 1);
}

TEST_F(MenuTest, ClockPieceMenuOffersItsOwnVisualsAndPartNames) {
    writeConfig(kClockAndCpu);
    start();
    const menuModel menu = menuFor(1);
    const items& m = menu.items;
    // The title and the separator are read by index next, so a shorter menu has to end the test.
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0].text, "Clock");
    EXPECT_TRUE(m[0].disabled);
    EXPECT_EQ(cmdOf(menu, m[0]), "");
    EXPECT_TRUE(m[1].separator);
    EXPECT_EQ(labels(m), (std::vector<std::string>{"Clock", "-", "Style", "Graph", "Parts", "Color", "Size",
                                                   "Reset shape", "Duplicate", "Remove", "-", "Add widget",
                                                   "Edit mode", "Lock positions", "Click-through when locked",
                                                   "Settings\u2026", "Check for updates\u2026", "Reset layout",
                                                   "-", "Exit"}));

    // The configuration names no style, and the default entry is expected to show the visual that
    // "hud" gives a clock. Composing the name from the style table keeps the test valid if that
    // default changes.
    const std::string hudClock(VisualName(StyleByID("hud").defaultVisual("clock"), true));
    EXPECT_EQ(labels(sub(m, "Graph")),
              (std::vector<std::string>{"Style default (" + hudClock + ")", "-", "Progress bar", "Second ticks",
                                        "Text bar", "Seconds ring", "Analog dial"}));
    EXPECT_TRUE(sub(m, "Graph")[0].checked);
    // Entry 0 is the default and entry 1 the separator, so entry 6 is the fifth visual, "Analog
    // dial". Its command carries the visual's id, needle, and not the label.
    EXPECT_EQ(cmdOf(menu, sub(m, "Graph")[6]), "pvis:needle");

    const items& parts = sub(m, "Parts");
    EXPECT_EQ(labels(parts), (std::vector<std::string>{"Date", "Time", "Dial / bar", "-", "Detach date",
                                                       "Detach time", "Detach dial / bar"}));
    // The first three entries are the parts themselves. None is grayed, because with three parts
    // shown any one of them can go and still leave two.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(parts[i].checked) << parts[i].text;
        EXPECT_FALSE(parts[i].disabled) << parts[i].text;
    }
    EXPECT_EQ(cmdOf(menu, parts[2]), "ppart:graph");
    EXPECT_EQ(cmdOf(menu, parts[6]), "pdetach:graph");

    EXPECT_TRUE(find(m, "Reset shape")->disabled) << "no shape of its own";
    EXPECT_TRUE(sub(m, "Color")[0].checked) << "Default: the global colour";
    EXPECT_TRUE(find(sub(m, "Size"), "100%")->checked);
}

TEST_F(MenuTest, StyleMenuNamesTheGlobalStyleAndChecksThePiecesOwn) {
    // Adding 1 to the pointer drops the opening brace, so the text becomes
    // {"style":"glass","pieces":[... and stays one JSON object.
    writeConfig(std::string(R"({"style":"glass",)") + (kClockAndCpu + 1));
    start();
    // Set on the live piece after loading, so the piece's own style differs from the global one
    // and the test can tell which of them gets the check mark.
    a->widgets.at(2).p->Style = "blueprint";
    const menuModel menu = menuFor(2);
    const items& style = sub(menu.items, "Style");
    // The two extra entries are "Default (...)" and the separator, which is why the loop reads
    // style[i + 2] for style i.
    ASSERT_EQ(style.size(), Styles().size() + 2);
    EXPECT_EQ(style[0].text, "Default (" + std::string(StyleByID("glass").Name) + ")");
    EXPECT_FALSE(style[0].checked);
    EXPECT_EQ(cmdOf(menu, style[0]), "pstyle:");
    for (size_t i = 0; i < Styles().size(); ++i) {
        const plat::MenuItem& it = style[i + 2];
        EXPECT_EQ(it.text, Styles()[i].Name);
        EXPECT_EQ(it.checked, Styles()[i].ID == "blueprint") << it.text;
    }
}

TEST_F(MenuTest, OnePartPieceCannotLoseItAndHasNothingToDetach) {
    writeConfig(kClockAndCpu);
    start();
    const menuModel menu = menuFor(2);
    EXPECT_EQ(menu.items[0].text, "CPU \u00b7 Graph");
    const items& parts = sub(menu.items, "Parts");
    // A list of just three entries also shows that the separator and the detach entries are left
    // out when only one part is present.
    EXPECT_EQ(labels(parts), (std::vector<std::string>{"Label", "Value", "Graph"}));
    EXPECT_FALSE(parts[0].disabled);
    EXPECT_TRUE(parts[2].checked);
    // Checked and grayed together: unchecking the last part would leave the piece empty. The label
    // stays enabled because choosing it adds a part.
    EXPECT_TRUE(parts[2].disabled);
    EXPECT_TRUE(find(sub(menu.items, "Graph"), "LED segments")->checked);
}

TEST_F(MenuTest, ColourAndSizeChecks) {
    writeConfig(kClockAndCpu);
    start();
    const menuModel menu = menuFor(2);
    const items& color = sub(menu.items, "Color");
    EXPECT_EQ(labels(color), (std::vector<std::string>{"Default", "-", "Orange", "Amber", "Red", "Green", "Teal",
                                                       "Cyan", "Blue", "Violet", "Pink", "-", "Custom\u2026"}));
    // Hue 27.9: its whole part names Orange.
    for (const plat::MenuItem& it : color) EXPECT_EQ(it.checked, it.text == "Orange") << it.text;
    EXPECT_EQ(cmdOf(menu, color[4]), "phue:2");
    EXPECT_EQ(cmdOf(menu, color[0]), "phue:-1");
    EXPECT_EQ(cmdOf(menu, color.back()), "pcustom");

    const items& size = sub(menu.items, "Size");
    EXPECT_EQ(labels(size),
              (std::vector<std::string>{"50%", "75%", "100%", "125%", "150%", "200%", "-",
                                        "Tip: Ctrl + mouse wheel over a widget"}));
    // Stops at 6 because the separator and the tip follow the six zoom steps. The stored size 1.25
    // has to match 125% alone.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(size[i].checked, size[i].text == "125%") << size[i].text;
    EXPECT_TRUE(size.back().disabled);
    EXPECT_EQ(cmdOf(menu, size.back()), "");
}

TEST_F(MenuTest, ZoomToOneHundredStoresNoZoomAndChecksThatItem) {
    writeConfig(kClockAndCpu);
    start();
    a->sel = 2;
    const menuModel before = menuFor(2);
    // The id comes from a menu built beforehand. It fits the one showMenu builds because the
    // piece's state has not changed in between.
    fk::ui().menuChoice = find(sub(before.items, "Size"), "100%")->id;
    showMenu(*a, &a->widgets.at(2));
    // 100% is stored as 0, the same value as a piece that never had a size, and the menu must
    // still check 100% for it.
    EXPECT_EQ(a->widgets.at(2).p->Size, 0);
    EXPECT_TRUE(find(sub(menuFor(2).items, "Size"), "100%")->checked);
}

TEST_F(MenuTest, ShowsAtTheCursorOwnedByTheMainWindowAndRunsTheChoice) {
    writeConfig(kClockAndCpu);
    start();
    fk::ui().cursor = {640, 360};
    const menuModel menu = buildMenu(*a, nullptr);
    fk::ui().menuChoice = find(menu.items, "Edit mode")->id;
    // Empties the call log after start-up, so the showMenu entry found below can only come from
    // this call.
    fk::clearCalls();
    showMenu(*a, nullptr);
    EXPECT_TRUE(a->edit);
    EXPECT_EQ(fk::ui().lastMenuAt, (plat::Point{640, 360}));
    const auto calls = fk::calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "showMenu " + std::to_string(a->main) + " 640 360"),
              calls.end());
    // The menu shown must match the one built above, otherwise the id picked from it could stand
    // for another item.
    EXPECT_EQ(labels(fk::ui().lastMenu), labels(menu.items));
}

TEST_F(MenuTest, DismissalOutOfRangeIdsAndItemsWithoutCommandDoNothing) {
    writeConfig(kClockAndCpu);
    start();
    a->sel = 1;
    const menuModel menu = menuFor(1);
    const uint32_t title = menu.items[0].id;
    // In turn: 0 for a dismissed menu, the title's id with its empty command, one past the last
    // command, and the largest possible id.
    for (uint32_t id : {0u, title, uint32_t(menu.b.cmds.size() + 1), 0xFFFFFFFFu}) {
        // Removed before each round, so a file that exists afterwards means a command ran and
        // saved.
        std::filesystem::remove(cfgFile());
        fk::ui().menuChoice = id;
        showMenu(*a, &a->widgets.at(1));
        EXPECT_FALSE(std::filesystem::exists(cfgFile())) << "id " << id << ": no command ran";
    }
    EXPECT_FALSE(a->edit);
}

TEST_F(MenuTest, RemoveFromTheMenuDropsTheWidgetItWasOpenedOn) {
    writeConfig(kClockAndCpu);
    start();
    a->sel = 2;
    fk::ui().menuChoice = find(menuFor(2).items, "Remove")->id;
    showMenu(*a, &a->widgets.at(2));
    // Looked up by id again, since the widget handed to showMenu is gone once the command has run.
    // The piece must leave the configuration as well as the screen.
    EXPECT_FALSE(a->widgets.count(2));
    EXPECT_EQ(a->cfg.Pieces->size(), 1u);
}
