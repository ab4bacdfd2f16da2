// A configuration with no pieces, repaired as a loaded one is: tests that
// need pieces bring their own.
#pragma once

#include "core/config.h"

inline Config configWithoutPieces() {
    Config cfg;
    cfg.Pieces.emplace();  // present and empty, so no default pieces are made
    cfg.Sanitize();
    return cfg;
}
