#include <gtest/gtest.h>

#include "render/effects.h"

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

// A layer and panel of odd sizes with varied, premultiplied content, so every
// vector width and tail of the loops is met. The bytes are pinned by their
// hash: the same test runs on the baseline and the AVX2 paths, and both
// must give these exact pixels.
TEST(Effects, VariedLayerGivesTheSamePixelsOnEveryPath) {
    auto varied = [](Image& img, unsigned seed, int every) {
        for (int y = 0; y < img.H; ++y)
            for (int x = 0; x < img.W; ++x) {
                const unsigned v = (unsigned(x) * 73u + unsigned(y) * 151u + seed) * 2654435761u >> 24;
                if (int(v) % every != 0) continue;
                const int a = int(v);
                set(img, x, y, {a * 3 / 4, a / 2, a / 5, a});
            }
    };
    auto hash = [](const Image& img) {
        uint64_t h = 14695981039346656037ull;
        for (uint8_t b : img.Pix) h = (h ^ b) * 1099511628211ull;
        return h;
    };
    struct Case {
        int W, H;
        double radius;
        uint64_t glow, shadow;
    } cases[] = {
        {67, 41, 7, 11288115641542248960ull, 18238521387936701055ull},
        {3, 3, 2, 16626145879176449149ull, 17792340498357674014ull},
        {130, 9, 12, 4463444983506277718ull, 13097599736230655473ull},
    };
    for (const Case& c : cases) {
        Image layer(c.W, c.H), panel(c.W, c.H);
        varied(layer, 7, 2);
        varied(panel, 11, 1);
        Image glowed = panel;
        glowUnder(glowed, layer, c.radius, 0.85);
        Image shaded = panel;
        shadowUnder(shaded, layer, c.radius / 2, 1, 0.4);
        EXPECT_NE(hash(glowed), hash(panel)) << "the glow shows";
        EXPECT_NE(hash(shaded), hash(panel)) << "the shadow shows";
        EXPECT_EQ(hash(glowed), c.glow) << c.W << "x" << c.H;
        EXPECT_EQ(hash(shaded), c.shadow) << c.W << "x" << c.H;
    }
}
