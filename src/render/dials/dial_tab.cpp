// The "hud" title tab: an accent tab with a slanted end, a hatched strip
// after it when there is room, and an underline across the whole width.
//
// A tab is the same picture tick after tick, and rasterizing its shapes and
// title again each time cost more than the rest of a label. It is drawn
// once onto a transparent image, cut to the pixels it covers, and laid from
// there: onto a transparent canvas, where labels are drawn first, the
// result is the same to the bit.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"
#include "gfx/text/text.h"
#include "render/dials/dials.h"

namespace {

void drawTab(Canvas& c, const PTheme& th, std::string_view text, double x, double y, double width) {
    constexpr double size = 12, tracking = 1.4, height = 17;
    const double tw = Measure(c, th.FLabel, text, size, tracking);
    const double r = x + tw + 18;
    const P tab[4] = {{x, y}, {r, y}, {r + 6, y + height}, {x, y + height}};
    c.Poly(tab, th.A);
    Text(c, th.FLabel, text, hudInk, 0, size, x + 8, y + 12.6, tracking);

    const double room = width - (tw + 30);
    if (room > 30) hatch(c, lerpA(th.A, 0.45), r + 12, y + 4, std::min(54.0, room - 4), 9, 5, 2);
    c.HLine(lerpA(th.A, 0.55), x, x + width, y + 18.5);
}

// Everything a tab's pixels depend on.
struct TabKey {
    std::string text;
    double x, y, width, scale;
    int imageW, imageH;
    const Fonts* fonts;
    const Font* font;
    Color accent;
    bool shadow;
    bool operator==(const TabKey&) const = default;
};

struct TabPatch {
    TabKey key;
    Image pix;  // the covered box of the tab drawn on transparent
    int left = 0, top = 0;
};

// A few pieces show a tab each; the patches of tabs not drawn for longest
// go first.
constexpr size_t kMaxPatches = 16;

// Most recently used last.
std::vector<TabPatch>& patches() {
    thread_local std::vector<TabPatch> list;
    return list;
}

TabPatch makePatch(const Canvas& c, const PTheme& th, TabKey key) {
    Canvas scratch = c;
    scratch.Img = std::make_shared<Image>(c.Img->W, c.Img->H);
    drawTab(scratch, th, key.text, key.x, key.y, key.width);
    const Image& img = *scratch.Img;
    int x0 = img.W, y0 = img.H, x1 = 0, y1 = 0;
    for (int y = 0; y < img.H; ++y)
        for (int x = 0; x < img.W; ++x)
            if (img.at(x, y)[3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = y + 1;
            }
    TabPatch p{std::move(key), Image(std::max(0, x1 - x0), std::max(0, y1 - y0)), x0, y0};
    for (int y = 0; y < p.pix.H; ++y) std::copy_n(img.at(x0, y0 + y), size_t(p.pix.W) * 4, p.pix.at(0, y));
    return p;
}

}  // namespace

void edTab(Canvas& c, const PTheme& th, std::string_view text, double x, double y, double width) {
    TabKey key{std::string(text), x, y, width, c.S, c.Img->W, c.Img->H, c.F, th.FLabel, th.A, c.Shadow};
    auto& list = patches();
    auto it = std::find_if(list.begin(), list.end(), [&](const TabPatch& p) { return p.key == key; });
    if (it != list.end()) {
        std::rotate(it, it + 1, list.end());
    } else {
        if (list.size() >= kMaxPatches) list.erase(list.begin());
        list.push_back(makePatch(c, th, std::move(key)));
    }
    const TabPatch& p = list.back();
    for (int y = 0; y < p.pix.H; ++y) overPremul(c.Img->at(p.left, p.top + y), p.pix.at(0, y), size_t(p.pix.W));
}
