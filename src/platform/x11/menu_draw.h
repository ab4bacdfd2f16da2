// The pop-up menu's look: where each item of one menu level lies and how
// the level is drawn, in device pixels at a scale (DPI / 96). No X here:
// the gfx font record and Xlib's Font type cannot meet in one file. The
// text is set in the compiled-in interface face, loaded on first use.
#pragma once

#include <memory>
#include <vector>

#include "gfx/canvas/canvas.h"
#include "platform/platform.h"

namespace plat::x11 {

struct MenuLayout {
    double scale = 1;
    int32_t width = 0, height = 0;
    std::vector<IRect> rows;  // one per item, in the level's pixels
};

MenuLayout layoutMenu(const std::vector<MenuItem>& items, double scale);
// The level with item `hot` (-1: none) highlighted; premultiplied RGBA.
std::shared_ptr<Image> drawMenu(const std::vector<MenuItem>& items, const MenuLayout& l, int hot);
// The item under the point (level pixels); -1 for none, borders and padding.
int itemAt(const MenuLayout& l, Point p);
// Whether the item can be hovered and chosen: not a separator, not disabled.
bool selectable(const MenuItem& it);

}  // namespace plat::x11
