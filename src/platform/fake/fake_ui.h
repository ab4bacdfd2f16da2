// The fake's window system: windows with their styles, owners and z-order,
// presented frames, timers, events, cursor, capture, keys, monitors, DPI,
// menus, tray and the single-instance lock.
#pragma once

namespace plat::fake {

// Back to one 1920 x 1080 monitor at 96 DPI with no windows.
void resetUi();

}  // namespace plat::fake
