/*
 * Holds the style table and looks entries up by exact, case-sensitive id with a linear scan. Each
 * row points at an array of default visuals, which defaultVisual scans for a source. All of it is
 * constant static data, so the references, spans and views handed out stay valid for the whole
 * run.
 */
#include "core/styles.h"

namespace {

using DV = StyleDef::DefaultVisual;

// Every style lists all eight sources that have a default visual; calendar,
// uptime and map pieces get theirs from the renderer.
constexpr DV hudDefaults[] = {{"clock", "led"}, {"sys", "pips"}, {"cpu", "bars"}, {"ram", "led"},
                              {"gpu", "heat"},  {"net", "bars"}, {"disk", "led"}, {"ping", "line"}};
constexpr DV gaugeDefaults[] = {{"clock", "needle"}, {"sys", "needle"}, {"cpu", "needle"},
                                {"ram", "tape"},     {"gpu", "ring"},   {"net", "needle"},
                                {"disk", "led"},     {"ping", "line"}};
constexpr DV termDefaults[] = {{"clock", "blocks"}, {"sys", "led"},    {"cpu", "blocks"},
                               {"ram", "blocks"},   {"gpu", "blocks"}, {"net", "blocks"},
                               {"disk", "blocks"},  {"ping", "blocks"}};
constexpr DV floatDefaults[] = {{"clock", "line"}, {"sys", "led"},  {"cpu", "line"}, {"ram", "line"},
                                {"gpu", "line"},   {"net", "line"}, {"disk", "led"}, {"ping", "line"}};
constexpr DV blueprintDefaults[] = {{"clock", "needle"}, {"sys", "tape"}, {"cpu", "line"},
                                    {"ram", "tape"},     {"gpu", "needle"}, {"net", "line"},
                                    {"disk", "led"},     {"ping", "line"}};
constexpr DV synthDefaults[] = {{"clock", "line"}, {"sys", "led"},  {"cpu", "line"}, {"ram", "ring"},
                                {"gpu", "line"},   {"net", "line"}, {"disk", "led"}, {"ping", "line"}};

// Columns follow the field order of StyleDef. Hue2 is added to the hue: the second accent of term
// is 128 - 88 = 40, and 0 repeats the first. hud and liberty share one defaults array, as do
// minimal and glass, so an edit there changes both styles. The first row is also the fallback of
// StyleByID, so reordering changes what an unknown id gets.
constexpr StyleDef styles[] = {
    {"hud", "Cockpit HUD", 27, 1.0, 0.52, 172, 2.6, 12, hudDefaults},
    {"liberty", "Liberty", 53, 1.0, 0.52, 0, 0, 12, hudDefaults},
    {"gauge", "Instrument", 192, 0.85, 0.58, 150, 0, 12, gaugeDefaults},
    {"term", "Retro terminal", 128, 0.85, 0.60, -88, 3.0, 14, termDefaults},
    {"minimal", "Minimal float", 205, 0.55, 0.74, 150, 0, 10, floatDefaults},
    {"glass", "Glass", 192, 0.9, 0.62, 150, 0, 16, floatDefaults},
    {"blueprint", "Blueprint", 212, 0.75, 0.86, 0, 0, 14, blueprintDefaults},
    {"synth", "Synthwave", 322, 1.0, 0.62, -132, 3.2, 14, synthDefaults},
};

}  // namespace

std::string_view StyleDef::defaultVisual(std::string_view source) const {
    for (const DV& d : Defaults)
        if (d.Source == source) return d.Visual;
    // Reached for "calendar", for one, which none of the arrays list.
    return {};
}

std::span<const StyleDef> Styles() { return styles; }

const StyleDef& StyleByID(std::string_view id) {
    for (const StyleDef& s : styles)
        if (s.ID == id) return s;
    return styles[0];
}

// Tells an unknown id from "hud", since StyleByID returns the same row for both.
bool IsStyleID(std::string_view id) {
    for (const StyleDef& s : styles)
        if (s.ID == id) return true;
    return false;
}
