// The entries of the parts that join later (see hooks.h). Each does
// nothing yet; the part that owns it replaces its body.
#include "app/hooks.h"

bool settingsOpen(const app&) { return false; }
void openSettings(app&, int) {}
void closeSettings(app&) {}
void renderSettings(app&) {}
void showStartupState(app&, bool) {}
