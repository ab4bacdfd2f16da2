// Where the settings window joins the application. It is a part of the
// program of its own, added after the core; until it is, its entries here
// do nothing and show nothing.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

bool settingsOpen(const app& a);
// Opens the window at the page, or brings the open one forward and switches
// its page.
void openSettings(app& a, int tab);
void closeSettings(app& a);
void renderSettings(app& a);
// The open window's "Start with Windows" switch shows the state read back
// after a change; nothing when the window is closed.
void showStartupState(app& a, bool on);
