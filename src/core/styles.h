// The eight visual styles: accent colour, glow, padding and the visual each
// source shows by default. The table is constant data, read-only for the run.
#pragma once

#include <span>
#include <string>
#include <string_view>

struct StyleDef {
    struct DefaultVisual {
        std::string_view Source, Visual;
    };

    std::string_view ID;
    std::string_view Name;
    double Hue, Sat, Lum;
    double Hue2;  // offset of the second accent from the piece's hue
    double Glow;  // logical units; 0 draws no glow
    double Pad;   // inner margin, logical units
    std::span<const DefaultVisual> Defaults;

    // The visual a piece of `source` shows when its own is empty; empty when
    // the style names none for that source.
    std::string_view defaultVisual(std::string_view source) const;
};

// Every style, in the order the settings window offers them.
std::span<const StyleDef> Styles();

// The style with that id, or the first style when none matches.
const StyleDef& StyleByID(std::string_view id);

// True when some style has exactly this id.
bool IsStyleID(std::string_view id);
