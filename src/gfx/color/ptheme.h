// The resolved look of one piece: the style, the user's colour settings and
// the piece's own hue turned into colours and fonts. Made afresh per render.
#pragma once

#include "core/styles.h"
#include "gfx/color/color.h"

struct Font;
struct Fonts;

struct PTheme {
    StyleDef St{};             // the piece's style
    Color A, A2;               // accent and second accent
    Color Text, Text2, Text3;  // primary, secondary and tertiary text
    Color Grid;                // grid lines and faint structure
    Color Warn;
    double Panel = 0;  // panel opacity setting, 0 to 1
    double Hue = 0;    // resolved hue, degrees
    double Sat = 0;    // user saturation × style saturation
    bool Interactive = false;  // the widget takes the mouse, so its panel keeps a minimum alpha
    const Font* FLabel = nullptr;  // title
    const Font* FSub = nullptr;    // sub-title and small texts
    const Font* FValue = nullptr;  // big value
    const Font* FNum = nullptr;    // scale labels and ticks
};

// hue is the already-resolved hue, negative for the style's own; sat is the
// user's saturation and panel the panel opacity setting.
PTheme MakePTheme(const StyleDef& style, bool interactive, const Fonts& fonts, double hue, double sat,
                  double panel);

// The liberty, blueprint and synth styles' own colours and fonts over the
// common ones. Returns whether the style has any.
bool themeExtra(PTheme& t, const Fonts& fonts);
