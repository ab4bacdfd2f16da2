#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "render/piece/effects.h"
#include "render/piece/effects_rows.h"

namespace {

struct Px {
    int R, G, B, A;
    bool operator==(const Px&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Px& p) {
    return os << "(" << p.R << ", " << p.G << ", " << p.B << ", " << p.A << ")";
}

Px at(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void fill(Image& img, Px c) {
    for (int y = 0; y < img.H; ++y)
        for (int x = 0; x < img.W; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(c.R), p[1] = uint8_t(c.G), p[2] = uint8_t(c.B), p[3] = uint8_t(c.A);
        }
}

void set(Image& img, int x, int y, Px c) {
    uint8_t* p = img.at(x, y);
    p[0] = uint8_t(c.R), p[1] = uint8_t(c.G), p[2] = uint8_t(c.B), p[3] = uint8_t(c.A);
}

}  // namespace

TEST(Scanlines, EveryStepRowAtTheCanvasScale) {
    struct Case {
        double scale;
        int step;
    } cases[] = {{1, 2}, {1.25, 3}, {1.75, 4}, {3.2, 8}, {0.5, 2}};
    for (const Case& c : cases) {
        Canvas cv;
        cv.S = c.scale;
        cv.Img = std::make_shared<Image>(3, 17);
        fill(*cv.Img, {200, 100, 50, 200});
        scanlines(cv, 0.5);
        for (int y = 0; y < 17; ++y) {
            Px want = y % c.step == 0 ? Px{100, 50, 25, 100} : Px{200, 100, 50, 200};
            EXPECT_EQ(at(*cv.Img, 2, y), want) << "scale " << c.scale << " row " << y;
        }
    }
}

// An opaque 2×2 block fills one half-resolution cell with alpha 1020. A box
// of radius 1 (blur radius 2) spreads it over 3×3 cells at 1020 / 9.
TEST(ShadowUnder, DarkensUnderTheBlurredAlpha) {
    Image layer(8, 8);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x) set(layer, x, y, {255, 255, 255, 255});

    Image clear(8, 8);
    shadowUnder(clear, layer, 2, 0, 1);
    const Px shade{0, 0, 0, 90};  // 1020 / 9 × 0.8 = 90.7
    EXPECT_EQ(at(clear, 0, 0), shade);
    EXPECT_EQ(at(clear, 5, 5), shade);
    EXPECT_EQ(at(clear, 6, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(clear, 6, 6), (Px{0, 0, 0, 0}));

    Image grey(8, 8);
    fill(grey, {100, 100, 100, 128});
    shadowUnder(grey, layer, 2, 0, 1);
    EXPECT_EQ(at(grey, 1, 1), (Px{64, 64, 64, 173}));
    EXPECT_EQ(at(grey, 7, 7), (Px{100, 100, 100, 128}));

    // Shifted down by the offset: the rows above it are untouched.
    Image shifted(8, 8);
    shadowUnder(shifted, layer, 2, 2, 1);
    EXPECT_EQ(at(shifted, 0, 1), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(shifted, 0, 2), shade);
    EXPECT_EQ(at(shifted, 0, 7), shade);

    // A shade below one is not drawn.
    Image faint(8, 8);
    shadowUnder(faint, layer, 2, 0, 0.01);
    EXPECT_EQ(at(faint, 0, 0), (Px{0, 0, 0, 0}));
}

// One pixel in a 4×4 layer: its cell, blurred twice over a 2×2 grid with
// box radius 1, becomes 4/81 of the pixel in every cell.
TEST(GlowUnder, SpreadsTheContentColourUnderIt) {
    Image layer(4, 4);
    set(layer, 0, 0, {200, 100, 0, 255});

    Image clear(4, 4);
    glowUnder(clear, layer, 2, 4);
    // × 4/81 × 0.25 × 4: R 9.9, G 4.9, A 12.6.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(clear, x, y), (Px{9, 4, 0, 12})) << x << "," << y;

    Image half(4, 4);
    fill(half, {0, 0, 100, 128});
    glowUnder(half, layer, 2, 4);
    // keep = 1 − 12.59/255: B 100 → 95, A 128 → 12.59 + 121.7.
    EXPECT_EQ(at(half, 3, 3), (Px{9, 4, 95, 134}));

    // Too faint to show: the panel is untouched.
    Image faint(4, 4);
    fill(faint, {0, 0, 100, 128});
    glowUnder(faint, layer, 2, 0.1);
    EXPECT_EQ(at(faint, 1, 1), (Px{0, 0, 100, 128}));
}

TEST(GlowUnder, StaysNearTheContentOnALargeLayer) {
    Image layer(64, 40);
    for (int y = 18; y < 22; ++y)
        for (int x = 30; x < 34; ++x) set(layer, x, y, {0, 255, 0, 255});
    Image target(64, 40);
    glowUnder(target, layer, 6, 0.85);
    EXPECT_EQ(at(target, 0, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(target, 63, 39), (Px{0, 0, 0, 0}));
    Px mid = at(target, 31, 19);
    EXPECT_EQ(mid.R, 0);
    EXPECT_GT(mid.G, 0);
    EXPECT_EQ(mid.G, mid.A);  // premultiplied green stays green
    // The halo is symmetric about the block.
    EXPECT_NEAR(at(target, 24, 19).G, at(target, 39, 19).G, 1);
    EXPECT_GT(at(target, 24, 19).G, 0);
}

// ---- Scalar reference ----
//
// The glow and the shadow written out plainly, one float at a time, from the
// contract in effects.h and effects_rows.h: 2×2 cell sums, running-sum box
// blurs of radius k = max(1, round(radius / 2)) (capped at the grid's longer
// side) whose divisor is always 2k + 1, and the composites of glowRow and
// shadowRow. Every float operation comes in the same order as in the fast
// paths, so the bytes must agree exactly.
namespace reference {

struct Grid {
    int W, H, C;
    std::vector<float> V;
    float& at(int x, int y, int c) { return V[(size_t(y) * size_t(W) + size_t(x)) * size_t(C) + size_t(c)]; }
};

// Channel `first` onwards, C of them, summed over each 2×2 block.
Grid cells(const Image& img, int C) {
    Grid g{(img.W + 1) / 2, (img.H + 1) / 2, C, {}};
    g.V.assign(size_t(g.W) * size_t(g.H) * size_t(C), 0.0f);
    for (int y = 0; y < g.H; ++y)
        for (int x = 0; x < g.W; ++x)
            for (int c = 0; c < C; ++c) {
                int sum = 0;
                for (int py = 2 * y; py < std::min(2 * y + 2, img.H); ++py)
                    for (int px = 2 * x; px < std::min(2 * x + 2, img.W); ++px) sum += img.at(px, py)[4 - C + c];
                g.at(x, y, c) = float(sum);
            }
    return g;
}

int boxRadius(double radius, const Grid& g) {
    const double k = std::round(radius / 2);
    if (!(k >= 2)) return 1;
    return int(std::min(k, double(std::max(g.W, g.H))));
}

// One box blur along x (alongX) or y over every line of the grid.
void blur(Grid& g, int k, bool alongX) {
    const int n = alongX ? g.W : g.H, lines = alongX ? g.H : g.W;
    const float div = float(2 * k + 1);
    std::vector<float> sum(size_t(n) + 1);
    for (int line = 0; line < lines; ++line)
        for (int c = 0; c < g.C; ++c) {
            auto cell = [&](int j) -> float& { return alongX ? g.at(j, line, c) : g.at(line, j, c); };
            sum[0] = 0;
            for (int j = 0; j < n; ++j) sum[size_t(j) + 1] = sum[size_t(j)] + cell(j);
            for (int j = 0; j < n; ++j)
                cell(j) = (sum[size_t(std::min(n, j + k + 1))] - sum[size_t(std::max(0, j - k))]) / div;
        }
}

void glowUnder(Image& target, const Image& layer, double radius, double strength) {
    Grid g = cells(layer, 4);
    const int k = boxRadius(radius, g);
    for (int pass = 0; pass < 2; ++pass) {
        blur(g, k, true);
        blur(g, k, false);
    }
    const float gain = 0.25f * float(strength);
    std::vector<float> line(size_t(g.W) * 4);
    for (int y = 0; y < target.H; ++y) {
        const Tap ty = tapAt(y, g.H);
        for (int x = 0; x < g.W; ++x)
            for (int c = 0; c < 4; ++c) {
                const float a = g.at(x, ty.i0, c), b = g.at(x, ty.i1, c);
                line[size_t(x) * 4 + size_t(c)] = (a + (b - a) * ty.t) * gain;
            }
        for (int x = 0; x < target.W; ++x) {
            const Tap tx = tapAt(x, g.W);
            float add[4];
            for (int c = 0; c < 4; ++c) {
                const float a = line[size_t(tx.i0) * 4 + size_t(c)], b = line[size_t(tx.i1) * 4 + size_t(c)];
                add[c] = a + (b - a) * tx.t;
            }
            if (add[3] < 0.5f) continue;
            add[3] = std::min(add[3], 255.0f);
            const float keep = 1.0f - add[3] / 255.0f;
            uint8_t* p = target.at(x, y);
            for (int c = 0; c < 4; ++c) p[c] = uint8_t(int(std::min(float(p[c]) * keep + add[c], 255.0f)));
        }
    }
}

void shadowUnder(Image& target, const Image& layer, double radius, double offset, double strength) {
    Grid g = cells(layer, 1);
    const int k = boxRadius(radius, g);
    blur(g, k, true);
    blur(g, k, false);
    const int off = int(std::round(offset));
    const float gain = 0.8f * float(strength);
    for (int y = std::max(0, off); y < target.H && (y - off) / 2 < g.H; ++y)
        for (int x = 0; x < target.W; ++x) {
            float t = g.at(x / 2, (y - off) / 2, 0) * gain;
            if (t < 1.0f) continue;
            t = std::min(t, 235.0f);
            const float keep = 1.0f - t / 255.0f;
            uint8_t* p = target.at(x, y);
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(int(float(p[c]) * keep + 0.0f));
            p[3] = uint8_t(int(float(p[3]) * keep + t));
        }
}

}  // namespace reference

// The first pixel where two images of one size differ, for the message.
std::string firstDifference(const Image& got, const Image& want) {
    for (int y = 0; y < want.H; ++y)
        for (int x = 0; x < want.W; ++x)
            if (!(at(got, x, y) == at(want, x, y))) {
                std::ostringstream os;
                os << "first difference at " << x << "," << y << ": " << at(got, x, y) << " instead of "
                   << at(want, x, y);
                return os.str();
            }
    return "";
}

// A layer and panel of odd sizes with varied, premultiplied content, so every
// vector width and tail of the loops is met, against the scalar reference.
// The same test runs on the baseline and the AVX2 paths.
TEST(Effects, VariedLayerGivesTheReferencePixelsOnEveryPath) {
    auto varied = [](Image& img, unsigned seed, int every) {
        for (int y = 0; y < img.H; ++y)
            for (int x = 0; x < img.W; ++x) {
                const unsigned v = (unsigned(x) * 73u + unsigned(y) * 151u + seed) * 2654435761u >> 24;
                if (int(v) % every != 0) continue;
                const int a = int(v);
                set(img, x, y, {a * 3 / 4, a / 2, a / 5, a});
            }
    };
    // Islands of content in an empty layer: the blurs work only near
    // content, and rows and ends with none must come out as over the whole.
    auto islands = [&](Image& img) {
        Image full(img.W, img.H);
        varied(full, 7, 2);
        const int boxes[][4] = {{5, 3, 9, 4}, {img.W - 6, 2, 6, 3}, {img.W / 2, img.H - 5, 3, 5}, {0, img.H / 2, 2, 2}};
        for (const auto& b : boxes)
            for (int y = std::max(0, b[1]); y < std::min(img.H, b[1] + b[3]); ++y)
                for (int x = std::max(0, b[0]); x < std::min(img.W, b[0] + b[2]); ++x)
                    std::copy_n(full.at(x, y), 4, img.at(x, y));
    };
    struct Case {
        int W, H;
        double radius;
        bool sparse = false;
    } cases[] = {{67, 41, 7},        {3, 3, 2},         {130, 9, 12},     {1, 13, 4},      {16, 16, 200},
                 {67, 41, 2.6, true}, {80, 50, 2.6, true}, {81, 47, 9, true}, {40, 30, 16, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " radius " + std::to_string(c.radius) +
                     (c.sparse ? " islands" : ""));
        Image layer(c.W, c.H), panel(c.W, c.H);
        if (c.sparse) islands(layer);
        else varied(layer, 7, 2);
        varied(panel, 11, 1);

        Image glowed = panel, glowWant = panel;
        glowUnder(glowed, layer, c.radius, 0.85);
        reference::glowUnder(glowWant, layer, c.radius, 0.85);
        EXPECT_NE(glowWant.Pix, panel.Pix) << "the glow shows";
        EXPECT_EQ(glowed.Pix, glowWant.Pix) << firstDifference(glowed, glowWant);

        Image shaded = panel, shadeWant = panel;
        shadowUnder(shaded, layer, c.radius / 2, 1, 0.4);
        reference::shadowUnder(shadeWant, layer, c.radius / 2, 1, 0.4);
        EXPECT_NE(shadeWant.Pix, panel.Pix) << "the shadow shows";
        EXPECT_EQ(shaded.Pix, shadeWant.Pix) << firstDifference(shaded, shadeWant);

        // Shadow, glow and the content itself, row by row, as a piece lays
        // them; the layer is left transparent.
        for (auto [shadow, glow] : {std::pair{0.4, 0.85}, {0.4, 0.0}, {0.0, 0.85}}) {
            SCOPED_TRACE("shadow " + std::to_string(shadow) + " glow " + std::to_string(glow));
            Image both = panel, bothWant = panel, taken = layer;
            composeOverEffects(both, taken, c.radius / 2, shadow, c.radius, glow);
            if (shadow > 0) reference::shadowUnder(bothWant, layer, c.radius / 2, 0, shadow);
            if (glow > 0) reference::glowUnder(bothWant, layer, c.radius, glow);
            overPremul(bothWant, layer.Pix);
            EXPECT_EQ(both.Pix, bothWant.Pix) << firstDifference(both, bothWant);
            EXPECT_EQ(taken.Pix, Image(c.W, c.H).Pix) << "the layer is left transparent";

            // The same with the panel copied in on the way, over whatever
            // the image held before.
            Image fromBase(c.W, c.H);
            std::fill(fromBase.Pix.begin(), fromBase.Pix.end(), uint8_t(0x5A));
            taken = layer;
            composeOverEffects(fromBase, taken, c.radius / 2, shadow, c.radius, glow, &panel);
            EXPECT_EQ(fromBase.Pix, bothWant.Pix) << firstDifference(fromBase, bothWant);
        }
    }
}

// A layer changed inside a box, composed again only around it, against the
// whole new layer composed afresh: the same but for the blurs' rounding. A
// reach that stopped short would leave the old glow or shadow beside the
// box, tens of levels off.
TEST(Effects, ComposingAroundAChangedBoxMatchesAWholeComposition) {
    auto varied = [](Image& img, unsigned seed) {
        for (int y = 0; y < img.H; ++y)
            for (int x = 0; x < img.W; ++x) {
                const unsigned v = (unsigned(x) * 73u + unsigned(y) * 151u + seed) * 2654435761u >> 24;
                const int a = v % 3 == 0 ? int(v) : 0;
                set(img, x, y, {a * 3 / 4, a / 2, a / 5, a});
            }
    };
    struct Case {
        const char* what;
        int W, H;
        double shadowRadius, glowRadius, glow;
        PixelBox box;
        bool cleared;  // the box's content goes rather than turning bright
    } cases[] = {
        {"a digit in the middle", 120, 80, 3, 2.6, 0.85, {41, 30, 57, 47}, false},
        {"a digit that went", 120, 80, 3, 2.6, 0.85, {41, 30, 57, 47}, true},
        {"a graph row at the bottom edge", 121, 79, 3, 2.6, 0.85, {0, 70, 121, 79}, false},
        {"a corner, odd coordinates", 97, 61, 4.5, 9, 0.85, {88, 1, 97, 8}, false},
        {"wide radii", 140, 90, 6, 16, 0.85, {60, 40, 63, 43}, false},
        {"shadow only", 120, 80, 3, 0, 0, {50, 20, 70, 25}, false},
        {"one pixel", 64, 48, 3, 2.6, 0.85, {31, 23, 32, 24}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image before(c.W, c.H), panel(c.W, c.H);
        varied(before, 5);
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x) set(panel, x, y, {20, 24, 30, 230});
        Image after = before;
        for (int y = c.box.y0; y < c.box.y1; ++y)
            for (int x = c.box.x0; x < c.box.x1; ++x) set(after, x, y, c.cleared ? Px{0, 0, 0, 0} : Px{250, 120, 40, 255});

        Image shown(c.W, c.H), want(c.W, c.H);
        Image taken = before;
        composeOverEffects(shown, taken, c.shadowRadius, 0.4, c.glowRadius, c.glow, &panel);
        const Image old = shown, drawn = after;
        const PixelBox written = composeOverEffectsIn(shown, after, c.box, c.shadowRadius, 0.4, c.glowRadius, c.glow, panel);
        EXPECT_EQ(after.Pix, drawn.Pix) << "the layer is only read";
        taken = after;
        composeOverEffects(want, taken, c.shadowRadius, 0.4, c.glowRadius, c.glow, &panel);

        int worst = 0;
        for (size_t i = 0; i < want.Pix.size(); ++i) worst = std::max(worst, std::abs(int(shown.Pix[i]) - int(want.Pix[i])));
        EXPECT_LE(worst, 1) << firstDifference(shown, want);
        EXPECT_NE(shown.Pix, old.Pix) << "the change shows";
        // Far from the box nothing was touched, and what was is in the
        // box said to be written.
        const int reach = effectsReach(c.shadowRadius, c.glowRadius);
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x) {
                if (x >= written.x0 && x < written.x1 && y >= written.y0 && y < written.y1) continue;
                ASSERT_EQ(at(shown, x, y), at(old, x, y)) << x << ", " << y;
            }
        EXPECT_GE(written.x0, c.box.x0 - reach);
        EXPECT_GE(written.y0, c.box.y0 - reach);
        EXPECT_LE(written.x1, c.box.x1 + reach);
        EXPECT_LE(written.y1, c.box.y1 + reach);
    }
}
