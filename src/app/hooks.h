// Where the settings window and the update flow join the application.
// Each of them is a part of the program of its own, added after the core;
// until it is, its entry here does nothing and shows nothing.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

// Before the single-instance check: a freshly updated copy waits here for
// the old process to end.
void afterUpdate(const std::vector<std::string>& args);

bool settingsOpen(const app& a);
// Opens the window at the page, or brings the open one forward and switches
// its page.
void openSettings(app& a, int tab);
void closeSettings(app& a);
void renderSettings(app& a);
// The open window's "Start with Windows" switch shows the state read back
// after a change; nothing when the window is closed.
void showStartupState(app& a, bool on);

// Starts an update check; starts installing the offered update.
void checkUpdates(app& a);
void installUpdate(app& a);
// The update tasks' notice (kUpdateMessage).
void onUpdateMsg(app& a);
