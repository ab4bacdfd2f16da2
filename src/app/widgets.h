// Widget windows: one frameless layered window per piece, their default
// places, their layer and click-through, and the DPI and monitor queries
// the shell uses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "app/app.h"

// "Pelmar " and the piece's source: what the window is titled.
std::string widgetTitle(const PieceCfg& p);

// ---- Windows (widgets.cpp) ----

// Makes the widget windows match cfg.Pieces: a window for each new piece
// (at its default slot when it has one, else at its own place), none for
// pieces that are gone; then layer, click-through and the map animation.
void syncWidgets(app& a);
// Creates, renders at `at` and shows the piece's window; null when the
// window cannot be made (the next syncWidgets tries again).
widget* createWidget(app& a, const std::shared_ptr<PieceCfg>& p, plat::Point at);
// Destroys the window and frees the surface; the caller drops the record.
void destroyWidget(widget& w);
// Click-through, owner and z-order of every widget for the layer.
void applyBehavior(app& a);

// ---- Places (spots.cpp) ----

// Lays pieces out in columns from the top-right corner of the primary work
// area. With `force` every piece is laid out and moved; otherwise only the
// pieces that are not placed (they are moved) and the placed ones on no
// monitor (their slot is returned by id, their saved place kept).
std::map<int64_t, plat::Point> defaultSpots(app& a, bool force);
// Default sizes and default places for every piece; windows follow; saved.
void resetLayout(app& a);
// Places a new piece beside the mouse cursor, inside the work area.
void placeNear(const app& a, PieceCfg& p);

// ---- DPI and monitors (dpi.cpp) ----

// The window's DPI, else the system's, else 96.
double dpiFor(plat::Window w);
// The system DPI, else 96.
double systemDPI();
// The monitor nearest to the rectangle.
plat::Monitor monitorFor(const plat::IRect& r);
// The primary monitor's work area.
plat::IRect primaryWork();
