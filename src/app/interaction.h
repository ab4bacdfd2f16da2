// What the mouse does to a widget: select, move with snapping, resize,
// zoom, detach a part into a widget of its own and drop it back. The drag
// in progress lives in app::drag; a widget window's events reach
// widgetProc.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

// The events of a widget window; nullopt leaves them to the system.
plat::Reply widgetProc(app& a, widget& w, plat::Event& e);

// Selects the piece; in edit mode the old and the new selection are
// redrawn (their outline colour changes), and the settings window follows.
void select_(app& a, int64_t id);

// "size", "grip:" and a part name, or empty: what the edit overlay shows
// at the window pixel.
std::string editHit(const widget& w, int32_t x, int32_t y);

// Stores the factor in steps of 0.05 (1 is stored as no zoom) and redraws
// when it changed. Saving is the caller's.
void setPieceSize(app& a, widget& w, double factor);

// Moves the rectangle (screen pixels) onto the work-area edges and the
// other widgets' edges within reach, unless Shift is held.
void snap(app& a, const widget& w, plat::IRect& r);

// Edit mode, press on a grip: the part becomes a widget of its own that
// follows the cursor until the button is released.
void startDetach(app& a, widget& w, std::string_view part);
// The part becomes a piece of its own beside its source, without a drag.
// The caller synchronises the windows, saves and redraws.
void detachInPlace(app& a, PieceCfg& p, std::string_view part);
// After a move in edit mode: a widget dropped onto another of the same
// source gives it its parts and disappears. The caller saves.
void tryRejoin(app& a, widget& w);

// A move has ended with the window at its new place: the piece keeps the
// place, may rejoin another (edit mode; `w` may then be gone), and is saved.
void finishMove(app& a, widget& w);

void dragMove(app& a);
void dragEnd(app& a);
