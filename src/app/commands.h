// Every user action that changes the configuration arrives here as a short
// command string, from the context menus and from the settings window.
#pragma once

#include <string_view>

#include "app/app.h"

// Runs one command, then saves and redraws as the command asks. Unknown
// commands and junk arguments change nothing but still save and redraw.
void command(app& a, std::string_view cmd);
