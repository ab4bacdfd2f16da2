// Slider drags in the settings window write the configuration here; the
// renderer only reads a slider's value and range (render/settings/sliders.h).
#pragma once

#include <string_view>

#include "render/settings/sliders.h"

// Stores the value at fraction t (limited to 0..1; NaN counts as 0) of the
// slider's range, rounded where the setting keeps whole steps, then repairs
// the configuration. The piece sliders change nothing without a piece; an
// id that is no slider changes nothing but the repair.
void SliderSet(Config& cfg, PieceCfg* piece, std::string_view id, double t);
