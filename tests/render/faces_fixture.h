// A canvas and theme for probing the panels, labels, values and time faces,
// with helpers that find where ink of one colour landed.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/styles.h"
#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"
#include "gfx/fonts_fixture.h"
#include "gfx/pixels.h"
#include "render/piece_canvas.h"

// Colours that a probe tells apart at any coverage: each pure in its own
// channels.
inline constexpr Color pureRed{255, 0, 0, 255};
inline constexpr Color pureGreen{0, 255, 0, 255};
inline constexpr Color pureBlue{0, 0, 255, 255};
inline constexpr Color pureYellow{255, 255, 0, 255};

// The pixel the colours leave, blended in order at full coverage onto a
// transparent one.
inline Px stack(std::initializer_list<Color> layers) {
    Image img(1, 1);
    for (Color c : layers) blendPx(img, 0, 0, c, 255);
    return pixel(img, 0, 0);
}

inline std::vector<std::string> styleIDs() {
    std::vector<std::string> ids;
    for (const StyleDef& st : Styles()) ids.emplace_back(st.ID);
    return ids;
}

// Where pixels of one kind lie, in pixels; empty when none do.
struct InkBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
    bool empty() const { return count == 0; }
    double midX() const { return (x0 + x1 + 1) / 2.0; }
};

// Rows fromY up to toY, columns fromX up to toX.
template <class Pred>
InkBox inkWhere(const Image& img, Pred pred, int fromY = 0, int toY = 1 << 30, int fromX = 0, int toX = 1 << 30) {
    InkBox b;
    for (int y = std::max(0, fromY); y < std::min(img.H, toY); ++y)
        for (int x = std::max(0, fromX); x < std::min(img.W, toX); ++x) {
            const Px p = pixel(img, x, y);
            if (p.A == 0 || !pred(p)) continue;
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y);
            ++b.count;
        }
    return b;
}

// Pixels that only one of the pure colours above can have left.
inline bool isRed(const Px& p) { return p.R > 0 && p.G == 0 && p.B == 0; }
inline bool isGreen(const Px& p) { return p.G > 0 && p.R == 0 && p.B == 0; }
inline bool isBlue(const Px& p) { return p.B > 0 && p.R == 0 && p.G == 0; }
inline bool isYellow(const Px& p) { return p.R > 0 && p.R == p.G && p.B == 0; }
inline bool anyInk(const Px& p) { return p.A > 0; }

struct FaceCanvas : PieceCanvas {
    using PieceCanvas::PieceCanvas;

    // Text in red, secondary text in green, tertiary in blue, the accent in
    // yellow: every painted part tells by its colour what drew it.
    FaceCanvas& plain() {
        th.Text = pureRed;
        th.Text2 = pureGreen;
        th.Text3 = pureBlue;
        th.A = pureYellow;
        return *this;
    }
};
