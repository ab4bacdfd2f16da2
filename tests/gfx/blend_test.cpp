// Per-pixel compositing: blendPx, blendCoverage, overPremul, dotPx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "gfx/canvas/canvas.h"
#include "pixels.h"

TEST(BlendPx, PremultipliedSourceOverRoundedToNearest) {
    struct Case {
        const char* name;
        Px old;
        Color col;
        int cov;
        Px want;
    } cases[] = {
        {"opaque white on transparent", clear, white, 255, {255, 255, 255, 255}},
        {"half red on transparent", clear, {255, 0, 0, 128}, 255, {128, 0, 0, 128}},
        {"half coverage of white on black", {0, 0, 0, 255}, white, 128, {128, 128, 128, 255}},
        {"rounding of every channel", {10, 20, 30, 40}, {100, 50, 200, 255}, 77, {37, 29, 81, 105}},
        {"coverage and alpha multiply", {0, 0, 0, 0}, {200, 100, 0, 102}, 128, {40, 20, 0, 51}},
        {"alpha 0 leaves the pixel", {9, 8, 7, 200}, {255, 255, 255, 0}, 255, {9, 8, 7, 200}},
        {"coverage x alpha truncating to 0 leaves it", {9, 8, 7, 200}, {255, 255, 255, 200}, 1, {9, 8, 7, 200}},
        {"opaque source replaces", {9, 8, 7, 200}, {1, 2, 3, 255}, 255, {1, 2, 3, 255}},
    };
    for (const Case& c : cases) {
        Image img(1, 1);
        uint8_t* p = img.at(0, 0);
        p[0] = uint8_t(c.old.R), p[1] = uint8_t(c.old.G), p[2] = uint8_t(c.old.B), p[3] = uint8_t(c.old.A);
        blendPx(img, 0, 0, c.col, uint8_t(c.cov));
        EXPECT_EQ(pixel(img, 0, 0), c.want) << c.name;
    }
}

TEST(BlendPx, OutsideTheImageIsIgnored) {
    Image img(2, 2);
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}}) blendPx(img, x, y, white, 255);
    EXPECT_EQ(drawnCount(img), 0);
}

TEST(OverPremul, CompositesPremultipliedLayer) {
    Image dst(3, 1);
    const uint8_t base[] = {200, 200, 200, 255, 10, 20, 30, 40, 0, 0, 0, 0};
    std::copy(std::begin(base), std::end(base), dst.Pix.begin());
    const uint8_t layer[] = {
        100, 50, 0, 128,  // half-transparent over opaque grey
        7, 7, 7, 0,       // alpha 0: skipped whatever its colour bytes
        0, 0, 255, 255,   // opaque replaces
    };
    overPremul(dst, layer);
    EXPECT_EQ(pixel(dst, 0, 0), (Px{200, 150, 100, 255}));
    EXPECT_EQ(pixel(dst, 1, 0), (Px{10, 20, 30, 40}));
    EXPECT_EQ(pixel(dst, 2, 0), (Px{0, 0, 255, 255}));
}

TEST(OverPremul, StopsAtTheShorterBuffer) {
    Image dst(2, 1);
    const uint8_t onePixel[] = {255, 255, 255, 255};
    overPremul(dst, onePixel);
    EXPECT_EQ(pixel(dst, 0, 0), (Px{255, 255, 255, 255}));
    EXPECT_EQ(pixel(dst, 1, 0), clear);

    Image small(1, 1);
    const uint8_t twoPixels[] = {255, 255, 255, 255, 255, 255, 255, 255};
    overPremul(small, twoPixels);
    EXPECT_EQ(pixel(small, 0, 0), (Px{255, 255, 255, 255}));
}

TEST(DotPx, DiscCoverageFromDistanceToPixelCentre) {
    Canvas c = NewCanvas(nullptr, 10, 10, 1);
    dotPx(c, white, false, 5, 5, 2);
    EXPECT_EQ(pixel(c, 4, 4).A, 255);  // centre 0.71 away
    EXPECT_EQ(pixel(c, 6, 5).A, 234);  // 1.58 away: 0.92 × 255 truncated
    EXPECT_EQ(pixel(c, 7, 4), clear);  // 2.55 away
    EXPECT_EQ(pixel(c, 5, 8), clear);
}

TEST(DotPx, SquareCoverageIsTheProductOfBothAxes) {
    Canvas c = NewCanvas(nullptr, 10, 10, 1);
    dotPx(c, white, true, 5.25, 5, 1);
    EXPECT_EQ(pixel(c, 4, 4).A, 191);  // 0.75 × 1 × 255 truncated
    EXPECT_EQ(pixel(c, 5, 4).A, 255);
    EXPECT_EQ(pixel(c, 6, 5).A, 63);  // 0.25 × 1 × 255 truncated
    EXPECT_EQ(pixel(c, 3, 5), clear);
    EXPECT_EQ(pixel(c, 4, 6), clear);
}

TEST(DotPx, ClippedAtTheImageEdgesAndSafeForBadInput) {
    Canvas c = NewCanvas(nullptr, 4, 4, 1);
    dotPx(c, white, false, 0, 0, 3);
    EXPECT_EQ(pixel(c, 0, 0).A, 255);
    dotPx(c, white, false, 1e300, 0, 3);
    dotPx(c, white, false, std::nan(""), 1, 1);
    dotPx(c, white, true, 2, 2, std::numeric_limits<double>::infinity());
    Canvas fresh = NewCanvas(nullptr, 4, 4, 1);
    dotPx(fresh, white, false, 0, 0, 3);
    EXPECT_EQ(c.Img->Pix, fresh.Img->Pix);
}

TEST(FillPx, RunsOfPixelsBlendExactlyAsBlendPx) {
    // Fills blend whole runs at once (several pixels per step where the
    // processor allows); every run length must give blendPx's bytes.
    for (uint8_t alpha : {uint8_t(180), uint8_t(255)})
        for (int w = 1; w <= 19; ++w) {
            Canvas c = NewCanvas(nullptr, 24, 2, 1);
            for (size_t i = 0; i < c.Img->Pix.size(); i += 4) {
                const uint8_t a = uint8_t(i * 37 % 256);  // a varied, validly premultiplied background
                c.Img->Pix[i] = uint8_t(a / 2), c.Img->Pix[i + 1] = uint8_t(a / 3), c.Img->Pix[i + 2] = a, c.Img->Pix[i + 3] = a;
            }
            Image want = *c.Img;
            const Color col{200, 100, 50, alpha};
            for (int x = 1; x < 1 + w; ++x) blendPx(want, x, 1, col, 255);
            const P rect[4] = {{1, 1}, {1.0 + w, 1}, {1.0 + w, 2}, {1, 2}};
            c.Poly(rect, col);
            ASSERT_EQ(c.Img->Pix, want.Pix) << "width " << w << ", alpha " << int(alpha);
        }
}

// A varied, validly premultiplied background and varied coverage, with runs
// of zeros, so every lane and tail position of the vector loops is met.
namespace {
void varied(Image& img, unsigned seed) {
    for (size_t i = 0; i < img.Pix.size(); i += 4) {
        const uint8_t a = uint8_t((i + seed) * 37 % 256);
        img.Pix[i] = uint8_t(a / 2), img.Pix[i + 1] = uint8_t(a / 3), img.Pix[i + 2] = a, img.Pix[i + 3] = a;
    }
}
uint8_t coverageAt(int x) { return x % 7 < 2 ? 0 : uint8_t(x * 53 % 256); }
}  // namespace

TEST(BlendCoverage, EveryLengthGivesBlendPxBytes) {
    for (Color col : {Color{200, 100, 50, 180}, Color{10, 250, 128, 255}})
        for (int n = 1; n <= 19; ++n) {
            Image got(24, 1);
            varied(got, unsigned(n));
            Image want = got;
            std::vector<uint8_t> cov(static_cast<size_t>(n));
            for (int x = 0; x < n; ++x) cov[size_t(x)] = coverageAt(x + n);
            for (int x = 0; x < n; ++x) blendPx(want, 2 + x, 0, col, cov[size_t(x)]);
            blendCoverage(got.at(2, 0), cov.data(), n, col);
            ASSERT_EQ(got.Pix, want.Pix) << "length " << n << ", alpha " << int(col.A);
        }
}

// Over content and over an empty destination, which takes a shorter way.
TEST(OverPremul, EveryLengthGivesThePerPixelRule) {
    for (const bool emptyDst : {false, true}) {
        for (int n = 1; n <= 19; ++n) {
            Image dst(n, 1), src(n, 1);
            if (!emptyDst) varied(dst, 3);
            varied(src, unsigned(n));
            src.Pix[0] = 99, src.Pix[3] = 0;  // colour bytes under zero alpha: the pixel is still skipped
            Image want = dst;
            for (int x = 0; x < n; ++x) {
                const uint8_t* s = src.at(x, 0);
                uint8_t* d = want.at(x, 0);
                if (s[3] == 0) continue;
                for (int k = 0; k < 4; ++k) d[k] = uint8_t(std::min(255, s[k] + (d[k] * (255 - s[3]) + 127) / 255));
            }
            overPremul(dst, src.Pix);
            ASSERT_EQ(dst.Pix, want.Pix) << "length " << n << (emptyDst ? ", empty destination" : "");
        }
    }
}

// The take variant: the same composite, and every source pixel it lays on
// (transparent ones with stray colour bytes included) zeroed; a source
// longer than the image keeps its pixels past the end.
TEST(OverPremulTake, CompositesAsOverPremulAndClearsWhatItLaidOn) {
    for (int n = 1; n <= 40; ++n) {
        Image dst(n, 1), src(n + 2, 1);
        varied(dst, 3);
        varied(src, unsigned(n));
        src.Pix[3] = 0;  // colour bytes under zero alpha
        if (n >= 8) {  // four transparent pixels in a row, one with a stray byte
            std::fill_n(src.at(4, 0), 16, uint8_t(0));
            src.at(5, 0)[1] = 9;
        }
        if (n >= 32) std::fill_n(src.at(16, 0), 64, uint8_t(0));  // sixteen empty pixels
        Image want = dst;
        overPremul(want, src.Pix);
        const Image before = src;
        overPremulTake(dst, src.Pix);
        ASSERT_EQ(dst.Pix, want.Pix) << "length " << n;
        const auto laidOn = std::ptrdiff_t(n) * 4;
        EXPECT_TRUE(std::all_of(src.Pix.begin(), src.Pix.begin() + laidOn, [](uint8_t b) { return b == 0; })) << n;
        EXPECT_TRUE(std::equal(src.Pix.begin() + laidOn, src.Pix.end(), before.Pix.begin() + laidOn)) << n;
    }
}
