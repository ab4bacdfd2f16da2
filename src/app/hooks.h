// Where the tray icon, the context menu, the settings window and the
// update flow join the application. Each of them
// is a part of the program of its own, added after the core; until it is,
// its entry here does nothing and shows nothing.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

// Before the single-instance check: a freshly updated copy waits here for
// the old process to end.
void afterUpdate(const std::vector<std::string>& args);

void addTray(app& a);
void removeTray(app& a);
void updateTrayTip(app& a);

// The context menu of a widget, or the general menu for null.
void showMenu(app& a, widget* w);

bool settingsOpen(const app& a);
void openSettings(app& a, int tab);
void closeSettings(app& a);
void renderSettings(app& a);

// The update tasks' notice (kUpdateMessage).
void onUpdateMsg(app& a);
