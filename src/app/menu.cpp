/*
 * Builds the right-click menu as a tree of items and runs the one chosen. showMenu asks buildMenu
 * for the tree, which puts a piece's own entries, when there is a piece, before the common ones.
 * Each helper fills a list that is moved under its parent's label. Text items at every depth
 * register their command with the same menuB, so ids are unique across the tree and the id the
 * platform returns leads back to one command.
 */
#include "app/menu.h"

#include <cmath>

#include "app/commands.h"
#include "core/catalogue.h"
#include "core/styles.h"

namespace {

using items = std::vector<plat::MenuItem>;

struct namedHue {
    std::string_view label;
    int hue;
};
constexpr namedHue kHues[] = {
    {"Orange", 27}, {"Amber", 42}, {"Red", 2},     {"Green", 128}, {"Teal", 172},
    {"Cyan", 192},  {"Blue", 215}, {"Violet", 270}, {"Pink", 325},
};

constexpr int kZooms[] = {50, 75, 100, 125, 150, 200};

// Lowers ASCII letters only; other bytes, such as those of UTF-8 characters, pass through
// unchanged.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

items styleMenu(menuB& b, const Config& cfg, const PieceCfg& p) {
    items m;
    // An empty style means the piece follows the configured one, so the command carries nothing
    // after the colon.
    b.item(m, "Default (" + std::string(StyleByID(cfg.Style).Name) + ")", "pstyle:", p.Style.empty());
    separator(m);
    for (const StyleDef& s : Styles())
        b.item(m, s.Name, "pstyle:" + std::string(s.ID), p.Style == s.ID);
    return m;
}

items graphMenu(menuB& b, const Config& cfg, const PieceCfg& p) {
    const bool clock = p.Source == "clock";
    const StyleDef& style = *p.Resolve(cfg.Style).Style;
    items m;
    // The default named here comes from the style the piece resolves to, which may be its own
    // rather than the configured one.
    b.item(m, "Style default (" + std::string(VisualName(style.defaultVisual(p.Source), clock)) + ")", "pvis:",
           p.Visual.empty());
    separator(m);
    for (std::string_view v : AllowedVisuals(p.Source))
        b.item(m, VisualName(v, clock), "pvis:" + std::string(v), p.Visual == v);
    return m;
}

items partsMenu(menuB& b, const PieceCfg& p) {
    const bool clock = p.Source == "clock";
    const bool onePart = p.Parts.size() == 1;
    items m;
    for (std::string_view part : PartOrder())
        b.item(m, PartName(part, clock), "ppart:" + std::string(part), p.Has(part), onePart && p.Has(part));
    if (p.Parts.size() > 1) {
        separator(m);
        for (const std::string& part : p.Parts)
            b.item(m, "Detach " + lower(PartName(part, clock)), "pdetach:" + part);
    }
    return m;
}

items colorMenu(menuB& b, const PieceCfg& p) {
    items m;
    // Any negative hue counts as no hue of the piece's own.
    b.item(m, "Default", "phue:-1", p.Hue < 0);
    separator(m);
    for (const namedHue& h : kHues)
        b.item(m, h.label, "phue:" + std::to_string(h.hue), p.Hue >= 0 && std::trunc(p.Hue) == h.hue);
    separator(m);
    b.item(m, "Custom\u2026", "pcustom");
    return m;
}

items sizeMenu(menuB& b, const PieceCfg& p) {
    // Rounded to whole percent so that floating-point noise does not lose the check mark; a factor
    // of 1.1 gives 110 and checks nothing.
    const long percent = std::lround(100 * p.SizeFactor());
    items m;
    for (int z : kZooms) b.item(m, std::to_string(z) + "%", "pzoom:" + std::to_string(z), percent == z);
    separator(m);
    b.item(m, "Tip: Ctrl + mouse wheel over a widget", "", false, true);
    return m;
}

void pieceItems(menuModel& menu, const Config& cfg, const PieceCfg& p) {
    menuB& b = menu.b;
    items& m = menu.items;
    b.item(m, PieceTitle(p), "", false, true);
    separator(m);
    submenu(m, "Style", styleMenu(b, cfg, p));
    if (!AllowedVisuals(p.Source).empty()) submenu(m, "Graph", graphMenu(b, cfg, p));
    submenu(m, "Parts", partsMenu(b, p));
    submenu(m, "Color", colorMenu(b, p));
    submenu(m, "Size", sizeMenu(b, p));
    // Grayed while the piece has no width of its own, as there is no shape to reset.
    b.item(m, "Reset shape", "psize", false, p.W <= 0);
    b.item(m, "Duplicate", "pdup");
    b.item(m, "Remove", "premove");
    separator(m);
}

void commonItems(menuModel& menu, const app& a) {
    menuB& b = menu.b;
    items& m = menu.items;
    // Built in a separate list but with the shared menuB, so these ids continue the menu's
    // numbering.
    items add;
    for (const SourceDef& s : Sources()) b.item(add, s.Title, "add:" + std::string(s.ID));
    submenu(m, "Add widget", std::move(add));
    b.item(m, "Edit mode", "edit", a.edit);
    b.item(m, "Lock positions", "t:lock", a.cfg.Locked);
    // Can be chosen only while positions are locked; the check mark shows the stored setting even
    // when grayed.
    b.item(m, "Click-through when locked", "t:through", a.cfg.ClickThrough, !a.cfg.Locked);
    b.item(m, "Settings\u2026", "settings");
    if (plat::selfUpdates()) b.item(m, "Check for updates\u2026", "updmenu");
    b.item(m, "Reset layout", "reset");
    separator(m);
    b.item(m, "Exit", "exit");
}

}  // namespace

void menuB::item(std::vector<plat::MenuItem>& into, std::string_view label, std::string cmd, bool checked,
                 bool grayed) {
    // The command goes in first, so the new size is the item's id: the first item gets 1, and 0
    // stays free to mean no choice.
    cmds.push_back(std::move(cmd));
    plat::MenuItem it;
    it.id = uint32_t(cmds.size());
    it.text = std::string(label);
    it.checked = checked;
    it.disabled = grayed;
    into.push_back(std::move(it));
}

void submenu(std::vector<plat::MenuItem>& parent, std::string_view label, std::vector<plat::MenuItem> items) {
    plat::MenuItem it;
    it.text = std::string(label);
    it.sub = std::move(items);
    parent.push_back(std::move(it));
}

void separator(std::vector<plat::MenuItem>& into) {
    plat::MenuItem it;
    it.separator = true;
    into.push_back(std::move(it));
}

menuModel buildMenu(const app& a, const PieceCfg* p) {
    menuModel menu;
    if (p) pieceItems(menu, a.cfg, *p);
    commonItems(menu, a);
    return menu;
}

void showMenu(app& a, widget* w) {
    // The model holds its own copy of what it shows: the command may remove
    // the piece.
    const menuModel menu = buildMenu(a, w ? w->p.get() : nullptr);
    const uint32_t id = plat::showMenu(a.main, menu.items, plat::cursorPos());
    // Zero or an id beyond the list has no command, and the check keeps the index below in range.
    if (id == 0 || id > menu.b.cmds.size()) return;
    const std::string& cmd = menu.b.cmds[id - 1];
    if (!cmd.empty()) command(a, cmd);
}
