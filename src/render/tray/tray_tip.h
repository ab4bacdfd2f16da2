// The tray icon's tool tip: the live processor, memory, graphics and network
// figures, and the number of flagged connections.
#pragma once

#include <string>

struct Config;
struct sample;

// The shell's tip field holds 128 UTF-16 units with the terminating zero;
// longer tips are cut to this many.
inline constexpr size_t kTipUnits = 126;

// The tip for the last sampler reading and the flagged count, in UTF-16 and
// at most kTipUnits long.
std::u16string TrayTip(const Config& cfg, const sample& last, int flagged);
