// The part painters of a piece: panels, labels, values, graph and dial
// visuals, and the time faces. All take logical units on the canvas.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "core/data.h"
#include "gfx/canvas.h"
#include "gfx/ptheme.h"
#include "render/series.h"

// Declares free functions that draw straight onto the caller's canvas in the colours and style of
// a theme. Graph and dial visuals read their figures from a span of series, while the time faces,
// the map and the destination list read the Data snapshot. Position comes in as X, Y, W, H or as
// Rects in the same logical units. None of them hands back an image, so what a caller draws later
// goes on top of what is already there.
struct Font;
// A declaration is enough here because drawEdit only takes a reference; code that reads Grips or
// Size needs the full definition.
struct PieceOut;

// ---- Panels, labels and values ----
void drawPanel(Canvas& c, const PTheme& th, double W, double H);
bool panelExtra(Canvas& c, const PTheme& th, double W, double H, double opacity, double minimum);
void drawLabel(Canvas& c, const PTheme& th, std::string_view title, std::string_view sub, double X, double Y,
               double W, double H);
bool labelExtra(Canvas& c, const PTheme& th, std::string_view title, std::string_view sub, double X, double Y,
                double W, double H);
// The span does not own its series, so they must outlive the call. The edit overlay takes a flag
// of the same name and, when it is set, gives the value part no outline or tag.
void drawValue(Canvas& c, const PTheme& th, std::span<const series> ser, bool inside, std::string_view visual,
               double X, double Y, double W, double H);
void drawValueLeft(Canvas& c, const PTheme& th, double X, double Y, double W, double H, const series& s);
double valueText(Canvas& c, const PTheme& th, const Font* font, std::string_view text, Color col, double size,
                 double x, double y, double tracking, int align);
// The codes come back in a vector of their own; arrowGlyph takes a single code per call, with a
// position for each.
std::vector<int> arrowCode(std::string_view title);
void arrowGlyph(Canvas& c, int code, Color col, double x, double y);

// ---- Graph visuals ----
void drawVisual(Canvas& c, const PTheme& th, std::string_view visual, std::span<const series> ser, bool noValue,
                double X, double Y, double W, double H);
// Shares its parameter list with visBars, visLED, visBlocks and edFuel, so these can be swapped
// for one another without changing the arguments.
void visLine(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H);
void visBars(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H);
void visLED(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H);
void visBlocks(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H);
void edFuel(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H);
void libertyAmmo(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W,
                 double H);
void bpDimension(Canvas& c, const PTheme& th, std::string_view text, double x0, double x1, double y);

// ---- Dial visuals ----
void visRing(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H);
void edShields(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H);
void visNeedle(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H);
void visTape(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H);
void visPips(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H);
// Unlike visRing or visPips it also takes noValue, so a caller choosing among the dial visuals has
// to pass that flag through.
void visHeat(Canvas& c, const PTheme& th, std::span<const series> ser, bool noValue, double X, double Y, double W,
             double H);
void edTab(Canvas& c, const PTheme& th, std::string_view text, double x, double y, double width);

// ---- Time faces ----
void drawClock(Canvas& c, const PTheme& th, const PieceCfg& p, std::string_view visual, bool inside,
               const Data& d, Rect label, Rect value, Rect graph);
// Takes the time itself instead of the whole Data, so the caller decides which moment is shown.
void analogClock(Canvas& c, const PTheme& th, const LocalTime& t, bool secs, double X, double Y, double W,
                 double H);
// The three rectangles have the same type, so swapped arguments still compile; keep the order
// label, value, graph, which drawEdit uses too.
void drawCalendar(Canvas& c, const PTheme& th, const Data& d, Rect label, Rect value, Rect graph);
void drawUptime(Canvas& c, const PTheme& th, const Data& d, Rect label, Rect value, Rect graph);

// ---- Traffic map ----
// The map fills the largest rectangle of its aspect centred in the one given;
// the list shows what fits in its rectangle.
void visMap(Canvas& c, const PTheme& th, const Data& d, double X, double Y, double W, double H);
// Reads the same Data as visMap, which skips destinations whose latitude and longitude are both 0.
void drawGeoList(Canvas& c, const PTheme& th, const Data& d, double X, double Y, double W, double H);

// ---- Edit overlay ----
void drawEdit(Canvas& c, const PTheme& th, const PieceCfg& p, bool inside, bool left, bool selected, PieceOut& out,
              double W, double H, Rect label, Rect value, Rect graph);
// The line width is in logical units like the rectangle; the overlay uses 1.2 round the piece and
// 0.8 round a part.
void dashedRect(Canvas& c, Color col, double x, double y, double w, double h, double lineWidth);
