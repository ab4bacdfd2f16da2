// The pop-up menu's look: a light panel with a one-pixel border, rows of
// text with a column for the check mark on the left and one for the
// sub-menu arrow on the right, thin separators, disabled items in grey and
// the hovered item on a tinted bar. Sizes are logical units (96 DPI).
#include "platform/x11/menu_draw.h"

#include <algorithm>
#include <cmath>

#include "gfx/fonts/load_fonts.h"
#include "gfx/text/fonts.h"
#include "gfx/text/text.h"

namespace plat::x11 {

namespace {

constexpr double kPad = 4;         // above the first and below the last row
constexpr double kItemH = 24;
constexpr double kSepH = 9;
constexpr double kCheckCol = 28;   // left of the text
constexpr double kArrowCol = 28;   // right of the text
constexpr double kMinW = 140;
constexpr double kTextSize = 12;

constexpr Color kBack{249, 249, 249, 255};
constexpr Color kBorder{190, 190, 190, 255};
constexpr Color kHot{0, 103, 192, 40};
constexpr Color kText{26, 26, 26, 255};
constexpr Color kGrey{150, 150, 150, 255};
constexpr Color kRule{220, 220, 220, 255};

const Fonts& menuFonts() {
    static const Fonts fonts = LoadFonts({}, {}, {});
    return fonts;
}

Canvas measuring(const Fonts& fonts, double scale) {
    Canvas c;
    c.F = &fonts;
    c.S = scale;
    return c;
}

int32_t px(double logical, double scale) { return int32_t(std::lround(logical * scale)); }

}  // namespace

bool selectable(const MenuItem& it) { return !it.separator && !it.disabled; }

MenuLayout layoutMenu(const std::vector<MenuItem>& items, double scale) {
    const Fonts& fonts = menuFonts();
    MenuLayout l;
    l.scale = scale;
    const Canvas c = measuring(fonts, scale);
    double textW = 0, y = kPad;
    for (const MenuItem& it : items) {
        const double h = it.separator ? kSepH : kItemH;
        if (!it.separator) textW = std::max(textW, Measure(c, fonts.Regular, it.text, kTextSize, 0));
        l.rows.push_back({0, px(y, scale), 0, px(y + h, scale)});
        y += h;
    }
    const double w = std::max(kMinW, kCheckCol + std::ceil(textW) + kArrowCol);
    l.width = int32_t(std::ceil(w * scale));
    l.height = int32_t(std::ceil((y + kPad) * scale));
    for (IRect& r : l.rows) r.right = l.width;
    return l;
}

std::shared_ptr<Image> drawMenu(const std::vector<MenuItem>& items, const MenuLayout& l, int hot) {
    const Fonts& fonts = menuFonts();
    const double s = l.scale;
    Canvas c = NewCanvas(&fonts, l.width / s, l.height / s, s);
    const double w = c.Img->W / s, h = c.Img->H / s;
    c.RoundRect(kBorder, 0, 0, w, h, 0);
    c.RoundRect(kBack, 1 / s, 1 / s, w - 2 / s, h - 2 / s, 0);
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& it = items[i];
        const double top = l.rows[i].top / s, bottom = l.rows[i].bottom / s;
        if (it.separator) {
            c.HLine(kRule, 8, w - 8, std::floor((top + bottom) / 2 * s) / s);
            continue;
        }
        if (int(i) == hot && selectable(it)) c.RoundRect(kHot, 3, top + 1, w - 6, bottom - top - 2, 3);
        const Color ink = it.disabled ? kGrey : kText;
        const double mid = (top + bottom) / 2;
        Text(c, fonts.Regular, it.text, ink, 0, kTextSize, kCheckCol, mid + 4.5, 0);
        if (it.checked) {
            const P mark[] = {{10, mid}, {13, mid + 3.5}, {19, mid - 4}};
            c.Stroke(mark, ink, 1.6);
        }
        if (!it.sub.empty()) {
            const P arrow[] = {{w - 16, mid - 4}, {w - 12, mid}, {w - 16, mid + 4}};
            c.Poly(arrow, ink);
        }
    }
    return c.Img;
}

int itemAt(const MenuLayout& l, Point p) {
    if (p.x < 1 || p.x >= l.width - 1) return -1;
    for (size_t i = 0; i < l.rows.size(); ++i)
        if (l.rows[i].contains(p)) return int(i);
    return -1;
}

}  // namespace plat::x11
