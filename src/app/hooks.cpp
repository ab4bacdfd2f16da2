// The entries of the parts that join later (see hooks.h). Each does
// nothing yet; the part that owns it replaces its body.
#include "app/hooks.h"

void afterUpdate(const std::vector<std::string>&) {}

void addTray(app&) {}
void removeTray(app&) {}
void updateTrayTip(app&) {}

void showMenu(app&, widget*) {}

bool settingsOpen(const app&) { return false; }
void openSettings(app&, int) {}
void closeSettings(app&) {}
void renderSettings(app&) {}

void onUpdateMsg(app&) {}
