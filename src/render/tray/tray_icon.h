// The notification-area icon's picture: a small rounded tile with four bars
// in the current accent colour.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/canvas/canvas.h"
#include "gfx/color/theme.h"

struct Fonts;

// The icon's side in pixels for the system's small-icon size and DPI: the
// small-icon size (at least 16) scaled from 96 DPI, at most 64.
int IconPx(int smallIconSize, unsigned dpi);

// The picture at px × px pixels (premultiplied RGBA), drawn on 32 × 32 units.
std::shared_ptr<Image> RenderIcon(const Fonts& fonts, int px, const Theme& th);

// The image as the icon API wants its colour bitmap: straight (not
// premultiplied) alpha, bytes in B, G, R, A order.
std::vector<uint8_t> StraightBGRA(const Image& img);
