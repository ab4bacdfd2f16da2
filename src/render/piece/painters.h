// The painters of a piece's own parts: its panel, its label, its value and,
// in edit mode, the overlay. The visuals have their own headers
// (render/graphs/graphs.h, render/dials/dials.h, render/time/time_faces.h,
// render/map/map.h). All take logical units on the canvas.
//
// Outside the rectangle: nothing is clipped. Labels shorten their texts to
// the rectangle's width and values size theirs to it, keeping within 4 units
// of it; but the liberty title plate keeps its own length and the synth
// style's numbers a minimum size, so in a rectangle narrower than those
// (about 100 units) they pass its right edge.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"
#include "render/piece/series.h"

struct Font;
struct PieceOut;

// ---- Panels ----
// The style's panel over the whole W × H canvas (every pixel written).
void drawPanel(Canvas& c, const PTheme& th, double W, double H);
// The liberty, blueprint and synth panels; false for a style without one.
bool panelExtra(Canvas& c, const PTheme& th, double W, double H, double opacity, double minimum);

// ---- Labels ----
void drawLabel(Canvas& c, const PTheme& th, std::string_view title, std::string_view sub, Rect r);
// The liberty, blueprint and synth labels; false for a style without one.
bool labelExtra(Canvas& c, const PTheme& th, std::string_view title, std::string_view sub, Rect r);
// The arrows a title's words stand for ("DN" down, "UP" up ...), in order.
std::vector<int> arrowCode(std::string_view title);
void arrowGlyph(Canvas& c, int code, Color col, double x, double y);

// ---- Values ----
void drawValue(Canvas& c, const PTheme& th, std::span<const series> ser, bool inside, std::string_view visual,
               Rect r);
void drawValueLeft(Canvas& c, const PTheme& th, Rect r, const series& s);
double valueText(Canvas& c, const PTheme& th, const Font* font, std::string_view text, Color col, double size,
                 double x, double y, double tracking, int align);

// ---- Edit overlay ----
// Outlines, grip tags and the resize handle over the whole W × H piece; the
// tags' and handle's rectangles go into `out` in pixels.
void drawEdit(Canvas& c, const PTheme& th, const PieceCfg& p, bool inside, bool left, bool selected, PieceOut& out,
              double W, double H, Rect label, Rect value, Rect graph);
// A dashed outline along the rectangle's edges, centred on them.
void dashedRect(Canvas& c, Color col, Rect r, double lineWidth);
