// The canvas record and its hard-edged pixel operations: NewCanvas, HLine,
// VLine, Crop.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "gfx/canvas/canvas.h"
#include "pixels.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// A pixel counts as drawn when its alpha byte is non-zero; colour bytes alone are not noticed.
PixelSet drawnPixels(const Image& img) {
    PixelSet out;
    for (int y = 0; y < img.H; ++y)
        for (int x = 0; x < img.W; ++x)
            if (img.at(x, y)[3]) out.insert({x, y});
    return out;
}

// The range is half-open: row(3, 1, 3) holds columns 1 and 2.
PixelSet row(int y, int from, int to) {
    PixelSet out;
    for (int x = from; x < to; ++x) out.insert({x, y});
    return out;
}

}  // namespace

TEST(NewCanvas, CeilOfScaledSizeAllTransparent) {
    // A made-up address, never read through here; the test only compares it with c.F.
    struct Fonts* fonts = reinterpret_cast<struct Fonts*>(0x10);
    Canvas c = NewCanvas(fonts, 10.2, 3, 1.5);
    ASSERT_TRUE(c.Img);
    // 10.2 × 1.5 = 15.3 and 3 × 1.5 = 4.5, both rounded up.
    EXPECT_EQ(c.Img->W, 16);
    EXPECT_EQ(c.Img->H, 5);
    EXPECT_EQ(c.Img->Pix.size(), 16u * 5 * 4);
    EXPECT_EQ(drawnCount(*c.Img), 0);
    EXPECT_EQ(c.S, 1.5);
    EXPECT_EQ(c.F, fonts);
    EXPECT_FALSE(c.Shadow);

    // A negative or NaN size becomes 0, and an image object is still created.
    Canvas none = NewCanvas(nullptr, -4, std::nan(""), 2);
    EXPECT_EQ(none.Img->W, 0);
    EXPECT_EQ(none.Img->H, 0);
}

TEST(HLine, RoundedRowAndColumnsClippedToTheImage) {
    // Both ends and the row are scaled, then rounded, and the end column is excluded. In "scaled",
    // 1 and 3 become 1.5 and 4.5, hence columns 2 to 4 of row 2. At the bottom, 3.6 gives 5.4 and
    // lands on row 5, while 3.7 gives 5.55 and falls on row 6, outside.
    struct Case {
        const char* name;
        double s, x0, x1, y;
        PixelSet want;
    } cases[] = {
        {"halves round away from zero", 1, 0.5, 2.5, 2.5, row(3, 1, 3)},
        {"scaled", 1.5, 1, 3, 1, row(2, 2, 5)},
        {"starts left of the image", 1.5, -2, 1, 0, row(0, 0, 2)},
        {"runs past the right edge", 1.5, 4, 100, 0.2, row(0, 6, 9)},
        {"x1 = x0", 1.5, 3, 3, 1, {}},
        {"x1 < x0", 1.5, 3, 1, 1, {}},
        {"row rounds to -1", 1.5, 0, 4, -0.4, {}},
        {"row rounds to 0 from below", 1.5, 0, 1, -0.3, row(0, 0, 2)},
        {"row rounds to the last", 1.5, 0, 1, 3.6, row(5, 0, 2)},
        {"row rounds past the last", 1.5, 0, 1, 3.7, {}},
        {"NaN", 1.5, std::nan(""), 1, 1, {}},
        {"huge", 1.5, -1e300, 1e300, 1, row(2, 0, 9)},
    };
    for (const Case& c : cases) {
        // Dividing by the scale keeps the image at 9 × 6 pixels in each case.
        Canvas cv = NewCanvas(nullptr, 9 / c.s, 6 / c.s, c.s);
        cv.HLine({255, 0, 0, 128}, c.x0, c.x1, c.y);
        EXPECT_EQ(drawnPixels(*cv.Img), c.want) << c.name;
        // With a half-transparent colour, a pixel blended twice would end up above 128.
        for (auto [x, y] : c.want) EXPECT_EQ(pixel(cv, x, y), (Px{128, 0, 0, 128})) << c.name;
    }
}

TEST(VLine, ColumnCounterpartOfHLine) {
    auto column = [](int x, int from, int to) {
        PixelSet out;
        for (int y = from; y < to; ++y) out.insert({x, y});
        return out;
    };
    // The image is 9 × 6 pixels, so x = 6.1 scales to 9.15 and rounds to column 9, one past the
    // last.
    struct Case {
        const char* name;
        double x, y0, y1;
        PixelSet want;
    } cases[] = {
        {"scaled and rounded", 1, 1, 3, column(2, 2, 5)},
        {"clipped at both ends", 0, -2, 100, column(0, 0, 6)},
        {"y1 <= y0", 1, 3, 3, {}},
        {"column outside", 6.1, 0, 3, {}},
    };
    for (const Case& c : cases) {
        Canvas cv = NewCanvas(nullptr, 6, 4, 1.5);
        cv.VLine(white, c.x, c.y0, c.y1);
        EXPECT_EQ(drawnPixels(*cv.Img), c.want) << c.name;
    }
}

TEST(Crop, TopRowsOrTheVeryImage) {
    Canvas c = NewCanvas(nullptr, 4, 4, 1.5);  // 6 × 6 pixels
    // The image has 144 bytes, fewer than 251, so each holds a different value and a copy of the
    // wrong rows cannot match.
    for (size_t i = 0; i < c.Img->Pix.size(); ++i) c.Img->Pix[i] = uint8_t(i % 251);

    // 3.99 scales to 5.985 and rounds up to all six rows. Comparing shared pointers compares
    // addresses, so this demands the same image and not an equal copy.
    for (double h : {4.0, 3.99, 10.0, std::nan("")}) EXPECT_EQ(c.Crop(h), c.Img) << h;

    std::shared_ptr<Image> top = c.Crop(2);  // ceil(3) rows
    ASSERT_NE(top, c.Img);
    EXPECT_EQ(top->W, 6);
    ASSERT_EQ(top->H, 3);
    EXPECT_TRUE(std::equal(top->Pix.begin(), top->Pix.end(), c.Img->Pix.begin()));

    // 1.1 × 1.5 = 1.65 rounds up to two rows; zero and negative heights give an image without
    // rows.
    EXPECT_EQ(c.Crop(1.1)->H, 2);
    EXPECT_EQ(c.Crop(0)->H, 0);
    EXPECT_EQ(c.Crop(-5)->H, 0);
}
