// The notification-area icon: a picture in the current colours and a tip
// with the live figures, refreshed every tick. Its clicks reach the main
// window as Tray events.
#pragma once

#include "app/app.h"

// Adds the icon unless the user hid it or it is already shown. The tip
// reads "Pelmar" until the next tick.
void addTray(app& a);
// Removes the icon and destroys its picture.
void removeTray(app& a);
// A new picture after a colour or style change.
void refreshTrayIcon(app& a);
// The tip for the last reading and the flagged connections.
void updateTrayTip(app& a);
// The picture at the notification area's size, as an icon; 0 when the
// system could not make one.
plat::Icon makeIcon(const app& a);
