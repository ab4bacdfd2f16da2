// The compiled-in land mask of the traffic map (assets/land_mask.bin): 720 by
// 360 bits on a half-degree grid, row 0 at 90 N, column 0 at 180 W. The bit of
// cell (column c, row r) is bit (c + 720r) mod 8, least significant first,
// of byte (c + 720r) / 8; a set bit is land.
#pragma once

#include <cstdint>
#include <span>

namespace embedded_map {
extern const std::span<const uint8_t> land_mask;
}  // namespace embedded_map
