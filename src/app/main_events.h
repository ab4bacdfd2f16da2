// The one event handler: events of the main window go to its table,
// events of widget windows to the widget's handler.
#pragma once

#include "app/app.h"

// Routes the event: the main window's (and thread-wide ones, window 0) to
// mainProc, a widget's to widgetProc; anything else is left to the system.
plat::Reply handleEvent(app& a, plat::Event& e);
// The main window's events: timers 1, 2 and 3, the update notice, the tray
// icon, the registered messages and the session end.
plat::Reply mainProc(app& a, plat::Event& e);
