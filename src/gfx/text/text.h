// Measuring, drawing, shortening, wrapping and fitting text on a canvas.
//
// Sizes, positions, widths and tracking are logical units; the canvas scale
// turns them into pixels (size 12 at S = 1.5 uses the 18-pixel face). Text is
// UTF-8; a byte that starts no well-formed sequence counts as one U+FFFD.
// `tracking` is extra space between characters: 0 means ordinary spacing
// with pair kerning, anything else places each character on its own advance
// plus the tracking, without kerning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gfx/canvas/canvas.h"

struct Font;

// Advance width of the text. Without a usable face (no fonts on the canvas,
// a null font, a size no face can have) it is 0.
double Measure(const Canvas& c, const Font* font, std::string_view text, double size, double tracking);

// Draws the text with its baseline at y. align: 0 left end at x, 1 centred on
// x, 2 right end at x (the trailing tracking not counted). With the canvas's
// Shadow set, a dark shadow goes under it first. Returns the measured width,
// or 0 when nothing was drawn.
double Text(Canvas& c, const Font* font, std::string_view text, Color col, int align, double size, double x,
            double y, double tracking);

// The text if it fits maxW, else its longest prefix that fits with an
// ellipsis after it ("…", or "..." when the font lacks that character);
// empty when not even the ellipsis fits.
std::string Ellipsize(const Canvas& c, const Font* font, std::string_view text, double size, double maxW);

// Word-wrapped lines, at most maxLines of them. Words break only at white
// space; a word wider than maxW stands alone on its line. Words past the last
// permitted line are dropped, and that line is shortened with Ellipsize.
std::vector<std::string> wrap(const Canvas& c, const Font* font, std::string_view text, int maxLines, double size,
                              double maxW);

// The size, at most min(size, cap), at which the text fits maxW.
double fitSize(const Canvas& c, const Font* font, std::string_view text, double maxW, double size, double cap);
