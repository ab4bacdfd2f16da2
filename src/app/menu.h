// The right-click menu of a widget and of the tray icon. The menu is plain
// data: a tree of items whose ids map back to command strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

// Collects the commands of a menu while it is built: an item's id is its
// place in `cmds` counted from 1, so an id chosen by the user maps straight
// back to its command. Separators and sub-menus take no id.
struct menuB {
    std::vector<std::string> cmds;

    // Appends a text item to `into`; an empty command is an item that does
    // nothing when chosen.
    void item(std::vector<plat::MenuItem>& into, std::string_view label, std::string cmd, bool checked = false,
              bool grayed = false);
};

// Appends a sub-menu of the items under `label`.
void submenu(std::vector<plat::MenuItem>& parent, std::string_view label, std::vector<plat::MenuItem> items);
void separator(std::vector<plat::MenuItem>& into);

struct menuModel {
    std::vector<plat::MenuItem> items;
    menuB b;
};

// The menu for the piece's widget, or the tray icon's menu for null: the
// piece's own sub-menus first, then what every menu offers.
menuModel buildMenu(const app& a, const PieceCfg* p);

// Shows the menu of the widget (null: the tray icon's) at the cursor and
// runs the chosen command.
void showMenu(app& a, widget* w);
